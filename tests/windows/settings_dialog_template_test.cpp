// The settings dialog's template as compiled into Dissolve.tns, read back field by field.
#include "resources/resource.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

// Reads the words of a DLGTEMPLATE in order.
class CTemplateReader
{
  public:
    explicit CTemplateReader(const BYTE* pData) : m_pData(pData), m_nOffset(0) {}

    // Reads the word at the offset and moves past it; the other readers are built on this one. It
    // knows no end of the data, so the test compares Offset() with the resource's size.
    WORD Word()
    {
        WORD w;
        memcpy(&w, m_pData + m_nOffset, sizeof(w));
        m_nOffset += sizeof(w);
        return w;
    }

    DWORD Dword()
    {
        // The low word comes first, and reading it in a statement of its own fixes the order of
        // the two reads: the words 0x0001, 0xFFFF give 0xFFFF0001.
        DWORD dw = Word();
        return dw | (static_cast<DWORD>(Word()) << 16);
    }

    short Short()
    {
        return static_cast<short>(Word());
    }

    std::wstring String()
    {
        // The terminating zero word is consumed but not stored, so an empty string still takes two
        // bytes.
        std::wstring text;
        for (WORD w = Word(); w != 0; w = Word())
            text += static_cast<wchar_t>(w);
        return text;
    }

    // An ordinal (0xFFFF, then the number) or a string; ordinals come back as "#number".
    std::wstring StringOrOrdinal()
    {
        WORD w = Word();
        if (w == 0xFFFF)
            return L"#" + std::to_wstring(Word());
        // Not an ordinal: the word is the string's first character or its terminator, so step back
        // and let String() read it again.
        m_nOffset -= sizeof(w);
        return String();
    }

    void AlignToDword()
    {
        // Rounds up to a multiple of four from the start of the template: 50 becomes 52 and 52
        // stays. Each control's entry begins at such an offset.
        m_nOffset = (m_nOffset + 3) & ~static_cast<size_t>(3);
    }

    size_t Offset() const
    {
        return m_nOffset;
    }

  private:
    const BYTE* m_pData;
    size_t m_nOffset;
};

// What one control's entry must hold, the rows being in the template's own order. UDS_AUTOBUDDY
// takes the control before the up-down as its buddy, so each up-down row must directly follow its
// edit box.
struct ControlCase
{
    DWORD dwStyle;
    short x, y, cx, cy;
    WORD wId;
    const wchar_t* pszClass; // "#128" and so on for the predefined classes' ordinals
    const wchar_t* pszText;
};

const DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
const DWORD kUpDownStyle =
    WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
const DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;

// style, x, y, width, height, identifier, class, text
const ControlCase kControls[] = {
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 23, 42, 50, 14, IDOK, L"#128", L"OK"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 77, 42, 50, 14, IDCANCEL, L"#128",
     L"Cancel"},
    {kLabelStyle, 7, 7, 36, 8, 0xFFFF, L"#130", L"Block Size:"},
    {kEditStyle, 7, 18, 40, 14, IDC_BLOCK_SIZE, L"#129", L""},
    {kUpDownStyle, 44, 18, 11, 14, IDC_SPIN_BLOCK_SIZE, L"msctls_updown32", L"Spin1"},
    {kLabelStyle, 77, 7, 21, 8, 0xFFFF, L"#130", L"Delay:"},
    {kEditStyle, 77, 18, 40, 14, IDC_DELAY, L"#129", L""},
    {kUpDownStyle, 114, 18, 11, 14, IDC_SPIN_DELAY, L"msctls_updown32", L"Spin1"},
};

class SettingsDialogTemplate : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_hModule = LoadLibraryA("Dissolve.tns");
        ASSERT_NE(nullptr, m_hModule) << "LoadLibraryA failed, error " << GetLastError();
    }

    void TearDown() override
    {
        // Runs after a failed SetUp too, when there is no module to free.
        if (m_hModule != nullptr)
            FreeLibrary(m_hModule);
    }

    HMODULE m_hModule = nullptr;
};

TEST_F(SettingsDialogTemplate, IsTheStandardTemplateWithEveryFieldAsGiven)
{
    HRSRC hResource = FindResourceExA(m_hModule, RT_DIALOG, MAKEINTRESOURCEA(IDD_DISSOLVE_SETTINGS),
                                      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(nullptr, hResource) << "no dialog 2000 in language 0x0409";
    HGLOBAL hData = LoadResource(m_hModule, hResource);
    ASSERT_NE(nullptr, hData);
    const BYTE* pData = static_cast<const BYTE*>(LockResource(hData));
    ASSERT_NE(nullptr, pData);
    const DWORD cbData = SizeofResource(m_hModule, hResource);

    CTemplateReader reader(pData);
    const DWORD dwStyle = reader.Dword();
    // An extended template starts with the words 1 and 0xFFFF, which read as a style give this
    // value; its fields lie in another order, so the rest would not match.
    EXPECT_NE(0xFFFF0001u, dwStyle) << "an extended template (DLGTEMPLATEEX)";
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT),
              dwStyle)
        << "dialog style";
    EXPECT_EQ(0u, reader.Dword()) << "dialog extended style";
    const WORD cControls = reader.Word();
    EXPECT_EQ(8, cControls) << "number of controls";
    EXPECT_EQ(0, reader.Short()) << "x";
    EXPECT_EQ(0, reader.Short()) << "y";
    EXPECT_EQ(151, reader.Short()) << "width";
    EXPECT_EQ(63, reader.Short()) << "height";
    EXPECT_EQ(L"", reader.StringOrOrdinal()) << "menu";
    EXPECT_EQ(L"", reader.StringOrOrdinal()) << "class";
    EXPECT_EQ(L"Dissolve Effect Properties", reader.String()) << "caption";
    EXPECT_EQ(8, reader.Word()) << "font size";
    EXPECT_EQ(L"MS Sans Serif", reader.String()) << "font";
    // The count is checked again, now fatally: with another number of controls the rows below
    // would no longer match the entries.
    ASSERT_EQ(8, cControls);

    for (size_t i = 0; i < sizeof(kControls) / sizeof(kControls[0]); ++i)
    {
        const ControlCase& c = kControls[i];
        SCOPED_TRACE("control " + std::to_string(i + 1));
        reader.AlignToDword();
        // 18 bytes is an entry's fixed part: two DWORDs for the styles, four shorts for the
        // rectangle and a word for the identifier.
        ASSERT_LE(reader.Offset() + 18, cbData) << "template ends early";
        EXPECT_EQ(c.dwStyle, reader.Dword()) << "style";
        EXPECT_EQ(0u, reader.Dword()) << "extended style";
        EXPECT_EQ(c.x, reader.Short()) << "x";
        EXPECT_EQ(c.y, reader.Short()) << "y";
        EXPECT_EQ(c.cx, reader.Short()) << "width";
        EXPECT_EQ(c.cy, reader.Short()) << "height";
        EXPECT_EQ(c.wId, reader.Word()) << "identifier";
        EXPECT_EQ(std::wstring(c.pszClass), reader.StringOrOrdinal()) << "class";
        EXPECT_EQ(std::wstring(c.pszText), reader.StringOrOrdinal()) << "text";
        // Zero means that no creation data follows, so the next entry starts at the next aligned
        // offset.
        EXPECT_EQ(0, reader.Word()) << "creation data size";
    }
    EXPECT_LE(reader.Offset(), cbData) << "read past the resource";
    // Up to three bytes of padding may follow the last control.
    EXPECT_GE(reader.Offset() + 3, cbData) << "bytes after the last control";
}

} // namespace
