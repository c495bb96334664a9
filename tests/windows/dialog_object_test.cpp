// The framework's dialog object and the controls its exchange attaches may be destroyed in any
// order while their windows still exist: nothing writes into an object that is gone, and no
// object keeps a handle of a window that is gone.
#include "framework/win32/data_exchange.h"
#include "framework/win32/dialog.h"
#include "framework/win32/spin_button_ctrl.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace
{

const int kIdBlockSize = 101;
const int kIdDelay = 102;

// A window with two child controls, standing in for the dialog's window: made here rather than
// by the modal run, which destroys its window before it returns.
HWND CreateWindowWithControls()
{
    HWND hWnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (hWnd == nullptr)
        return nullptr;
    const int kIds[] = {kIdBlockSize, kIdDelay};
    for (int nId : kIds)
        CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, hWnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)),
                        GetModuleHandleA(nullptr), nullptr);
    return hWnd;
}

// The bytes an object's storage held when it was looked at.
struct StorageBytes
{
    const unsigned char* pStart;
    std::vector<unsigned char> bytes;

    void Take(const void* pObject, size_t cb)
    {
        pStart = static_cast<const unsigned char*>(pObject);
        bytes.assign(pStart, pStart + cb);
    }
    // The first byte that differs now, or -1.
    int FirstChange() const
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            if (pStart[i] != bytes[i])
                return static_cast<int>(i);
        return -1;
    }
};

// The shape of the settings dialog: two up-down members after the dialog part. The watch is
// declared first, so it goes after them and before the dialog part, and takes the bytes they
// left behind.
class CTwoControlDialog : public CDialog
{
  public:
    CTwoControlDialog() : CDialog(0, nullptr), m_watch(*this) {}

    static StorageBytes s_blockSizeLeft;
    static StorageBytes s_delayLeft;

  private:
    class CWatch
    {
      public:
        explicit CWatch(CTwoControlDialog& dlg) : m_dlg(dlg) {}
        ~CWatch()
        {
            s_blockSizeLeft.Take(&m_dlg.m_spinBlockSize, sizeof(m_dlg.m_spinBlockSize));
            s_delayLeft.Take(&m_dlg.m_spinDelay, sizeof(m_dlg.m_spinDelay));
        }

      private:
        CTwoControlDialog& m_dlg;
    };

    CWatch m_watch;

  public:
    CSpinButtonCtrl m_spinBlockSize;
    CSpinButtonCtrl m_spinDelay;

  protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kIdBlockSize, m_spinBlockSize);
        DDX_Control(pDX, kIdDelay, m_spinDelay);
    }
};

StorageBytes CTwoControlDialog::s_blockSizeLeft;
StorageBytes CTwoControlDialog::s_delayLeft;

// A dialog exchanging one control that the caller owns.
class COneControlDialog : public CDialog
{
  public:
    explicit COneControlDialog(CSpinButtonCtrl& control) : CDialog(0, nullptr), m_control(control)
    {
    }

  protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kIdDelay, m_control);
    }

  private:
    CSpinButtonCtrl& m_control;
};

TEST(DialogObjectTest, DestroyedWhileItsWindowExistsLeavesItsGoneMembersAlone)
{
    HWND hWnd = CreateWindowWithControls();
    ASSERT_NE(nullptr, hWnd);
    HWND hWndBlockSize = GetDlgItem(hWnd, kIdBlockSize);
    HWND hWndDelay = GetDlgItem(hWnd, kIdDelay);

    // Storage that outlives the object, so the bytes its members left can be read afterwards.
    alignas(CTwoControlDialog) unsigned char storage[sizeof(CTwoControlDialog)];
    CTwoControlDialog* pDlg = new (storage) CTwoControlDialog;
    ASSERT_TRUE(pDlg->Attach(hWnd));
    ASSERT_TRUE(pDlg->UpdateData(FALSE));
    ASSERT_EQ(hWndBlockSize, pDlg->m_spinBlockSize.GetSafeHwnd()) << "the exchange did not attach";
    ASSERT_EQ(hWndDelay, pDlg->m_spinDelay.GetSafeHwnd()) << "the exchange did not attach";

    pDlg->~CTwoControlDialog();

    const struct
    {
        const char* pszMember;
        const StorageBytes& left;
    } kMembers[] = {
        {"m_spinBlockSize", CTwoControlDialog::s_blockSizeLeft},
        {"m_spinDelay", CTwoControlDialog::s_delayLeft},
    };
    for (const auto& member : kMembers)
        EXPECT_EQ(-1, member.left.FirstChange())
            << member.pszMember << ": expected no write after it was destroyed, got byte "
            << member.left.FirstChange() << " changed by the dialog part's destructor";
    EXPECT_FALSE(IsWindow(hWnd)) << "expected the dialog's window destroyed with the object";
    EXPECT_FALSE(IsWindow(hWndBlockSize) || IsWindow(hWndDelay))
        << "expected the controls' windows destroyed";
}

TEST(DialogObjectTest, ControlThatOutlivesItsDialogKeepsNoHandle)
{
    HWND hWnd = CreateWindowWithControls();
    ASSERT_NE(nullptr, hWnd);
    CSpinButtonCtrl control;
    {
        COneControlDialog dlg(control);
        ASSERT_TRUE(dlg.Attach(hWnd));
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        ASSERT_EQ(GetDlgItem(hWnd, kIdDelay), control.GetSafeHwnd())
            << "the exchange did not attach";
    }
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(nullptr, control.GetSafeHwnd())
        << "expected the control to let go of the window that went with the dialog's";
}

} // namespace
