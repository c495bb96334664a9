// kvPlg_Transition_GetSettings and its dialog in the built Dissolve.tns, driven from inside the
// dialog's modal loop on Wine's dialog manager and up-down controls.
#include "resources/resource.h"
#include "tests/windows/settings_dialog_fixture.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Types into the boxes; a null text leaves its box as it is.
std::vector<DriverStep> TypeIntoBoxes(const char* pszBlockSize, const char* pszDelay)
{
    std::vector<DriverStep> steps;
    if (pszBlockSize != nullptr)
        steps.push_back(SetText(IDC_BLOCK_SIZE, pszBlockSize));
    if (pszDelay != nullptr)
        steps.push_back(SetText(IDC_DELAY, pszDelay));
    return steps;
}

// Checks that the focus is on a box with all of its text selected.
DriverStep ExpectFocusWithAllSelected(int nId)
{
    // The step runs after this function has returned, so the number is captured by value.
    return Check(
        [nId](CDialogDriver& driver)
        {
            HWND hWndEdit = driver.Item(nId);
            EXPECT_EQ(hWndEdit, GetFocus())
                << "focus: expected control " << nId << ", got " << GetDlgCtrlID(GetFocus());
            DWORD dwStart = 0;
            DWORD dwEnd = 0;
            SendMessageA(hWndEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart),
                         reinterpret_cast<LPARAM>(&dwEnd));
            EXPECT_EQ(0u, dwStart) << "selection start";
            // A full selection runs from 0 to the text's length: 0 and 3 for "301". An empty box
            // passes with 0 and 0.
            EXPECT_EQ(static_cast<DWORD>(GetWindowTextLengthA(hWndEdit)), dwEnd) << "selection end";
            EXPECT_TRUE(IsWindowVisible(driver.Dialog())) << "the dialog closed";
        });
}

// States size 7 with a buffer of 8 bytes: the result and the size must both come back as 7,
// although the text takes 5 characters.
TEST_F(SettingsDialog, OpensWithTheValuesAndTheFocusOnOk)
{
    CHostWindow host(100, 100, 640, 480);
    SettingsCall call = Run("20,50",
                            {Check(
                                 [](CDialogDriver& driver)
                                 {
                                     EXPECT_EQ("20", WindowText(driver.Item(IDC_BLOCK_SIZE)));
                                     EXPECT_EQ("50", WindowText(driver.Item(IDC_DELAY)));
                                     EXPECT_EQ(driver.Item(IDOK), GetFocus())
                                         << "focus on control " << GetDlgCtrlID(GetFocus());
                                     EXPECT_EQ(driver.Dialog(), GetActiveWindow());
                                 }),
                             // Enter with the focus on OK.
                             Key(VK_RETURN)},
                            7, 8);
    EXPECT_EQ(7, call.nResult);
    EXPECT_EQ(7, call.nSize);
    EXPECT_EQ("20,50", call.Text()) << "stated size 7: the text fits, the NUL in byte 5";
    // The length is given because the literal holds a NUL: five characters, the NUL, then bytes 6
    // and 7 still at 0xFF.
    EXPECT_EQ(std::string("20,50\0\xFF\xFF", 8), call.strBuffer);
    EXPECT_TRUE(m_boxes.empty());
}

// Tab follows the order of the controls in the template, OK first. The up-down controls and the
// labels have no WS_TABSTOP and are passed over, so Tab goes from the block size to the delay.
TEST_F(SettingsDialog, TabGoesOkCancelBlockSizeDelayOk)
{
    CHostWindow host(100, 100, 640, 480);
    // After each Tab, the control that should have the focus.
    const int kOrder[] = {IDCANCEL, IDC_BLOCK_SIZE, IDC_DELAY, IDOK, IDCANCEL};
    std::vector<DriverStep> steps;
    // The focus starts on OK, so the first Tab must reach Cancel. Five Tabs go once round the four
    // controls and one step further, which shows that the order closes.
    for (int nId : kOrder)
    {
        steps.push_back(Key(VK_TAB));
        steps.push_back(Check(
            [nId](CDialogDriver& driver)
            {
                EXPECT_EQ(driver.Item(nId), GetFocus()) << "after Tab: expected control " << nId
                                                        << ", got " << GetDlgCtrlID(GetFocus());
            }));
    }
    steps.push_back(Key(VK_ESCAPE));
    SettingsCall call = Run("7,1", steps);
    EXPECT_EQ("7,1", call.Text());
}

// A text to pass in, what to type, and the text OK must give. Values come back normalised: "007"
// and "+15" as "7,15", with blanks and tabs at the ends dropped.
struct AcceptCase
{
    const char* pszSettings;
    const char* pszBlockSize; // typed into the box, or null to leave it
    const char* pszDelay;
    const char* pszExpected;
};

// settings passed, block-size box, delay box, text returned after OK
const AcceptCase kAcceptCases[] = {
    {"7,1", nullptr, nullptr, "7,1"},
    {"20,50", nullptr, nullptr, "20,50"},
    {"7,1", "300", "0", "300,0"},
    {"150,50", "4", "100", "4,100"},
    {"7,1", " \t12\t ", "  3 ", "12,3"},
    {"7,1", "007", "+15", "7,15"},
    // Only the first 31 characters are read.
    {"7,1", "7                                        x", "1", "7,1"},
};

TEST_F(SettingsDialog, OkHandsBackTheAcceptedValues)
{
    for (const AcceptCase& c : kAcceptCases)
    {
        SCOPED_TRACE(std::string("settings ") + c.pszSettings + ", boxes " +
                     (c.pszBlockSize ? c.pszBlockSize : "-") + " / " +
                     (c.pszDelay ? c.pszDelay : "-"));
        // A new host for each row, destroyed at the end of it, so each call finds the same kind of
        // active window and none inherits the state of the last.
        CHostWindow host(100, 100, 640, 480);
        std::vector<DriverStep> steps = TypeIntoBoxes(c.pszBlockSize, c.pszDelay);
        steps.push_back(Click(IDOK));
        SettingsCall call = Run(c.pszSettings, steps);
        EXPECT_EQ(c.pszExpected, call.Text());
        EXPECT_EQ(100, call.nResult) << "the stated size comes back";
        EXPECT_EQ(100, call.nSize);
        // The buffer has 101 bytes: the text, its NUL and the rest. For "7,1" that is 3 + 1 + 97,
        // and the 97 must still be 0xFF.
        EXPECT_EQ(std::string(100 - call.Text().size(), '\xFF'),
                  call.strBuffer.substr(call.Text().size() + 1))
            << "bytes after the NUL must stay as they were";
        EXPECT_TRUE(m_boxes.empty()) << "messages: " << Describe(m_boxes);
    }
}

// Two failures are told apart by the message. Text that is not a whole number gives kNotAnInteger,
// and "-0" counts among it; a number outside the limits gives the range message, as does
// "123456789012", which is too large for 32 bits and must not wrap into the range.
struct RejectCase
{
    const char* pszBlockSize;
    const char* pszDelay;
    const char* pszMessage;
    int nFocus; // the box that gets the focus
};

// block-size box, delay box, the one message shown, the box focused afterwards
const RejectCase kRejectCases[] = {
    {"301", "1", kBlockSizeRange, IDC_BLOCK_SIZE},
    {"3", "1", kBlockSizeRange, IDC_BLOCK_SIZE},
    {"1000", "50", kBlockSizeRange, IDC_BLOCK_SIZE},
    {"7", "101", kDelayRange, IDC_DELAY},
    {"7", "-1", kDelayRange, IDC_DELAY},
    // The delay is checked first: its message only.
    {"2", "101", kDelayRange, IDC_DELAY},
    {"abc", "", kNotAnInteger, IDC_DELAY},
    {"7", "123456789012", kDelayRange, IDC_DELAY},
    {"12px", "1", kNotAnInteger, IDC_BLOCK_SIZE},
    {"-0", "1", kNotAnInteger, IDC_BLOCK_SIZE},
    {"7", "0x10", kNotAnInteger, IDC_DELAY},
    {"1e3", "1", kNotAnInteger, IDC_BLOCK_SIZE},
    {"3.5", "1", kNotAnInteger, IDC_BLOCK_SIZE},
    {"1,000", "1", kNotAnInteger, IDC_BLOCK_SIZE},
    {"7", "   ", kNotAnInteger, IDC_DELAY},
};

// A rejected OK shows one message, puts the focus on the failing box with its text selected and
// leaves the dialog open; Cancel then hands back the text the dialog was given ("7,1"), not what
// the rejected exchange stored.
TEST_F(SettingsDialog, RejectedOkShowsOneMessageAndCancelKeepsTheSettings)
{
    const std::string strAppName = ModuleBaseName();
    ASSERT_EQ("Dissolve", strAppName);
    for (const RejectCase& c : kRejectCases)
    {
        SCOPED_TRACE(std::string("boxes ") + c.pszBlockSize + " / " + c.pszDelay);
        CHostWindow host(100, 100, 640, 480);
        HWND hWndDialog = nullptr;
        // The message box runs its own loop inside the handling of OK, so TakeMessageBox has to
        // come right after the click; the focus can be checked once the box is closed.
        SettingsCall call =
            Run("7,1", {SetText(IDC_BLOCK_SIZE, c.pszBlockSize), SetText(IDC_DELAY, c.pszDelay),
                        Do([&hWndDialog](CDialogDriver& driver) { hWndDialog = driver.Dialog(); }),
                        Click(IDOK), TakeMessageBox(), ExpectFocusWithAllSelected(c.nFocus),
                        Click(IDCANCEL)});
        // Fatal, since the checks below index the first box.
        ASSERT_EQ(1u, m_boxes.size()) << "messages: " << Describe(m_boxes);
        EXPECT_EQ(c.pszMessage, m_boxes[0].strText);
        EXPECT_EQ(strAppName, m_boxes[0].strCaption);
        EXPECT_EQ(hWndDialog, m_boxes[0].hWndOwner) << "the box is owned by the dialog";
        EXPECT_EQ(1, m_boxes[0].cButtons);
        EXPECT_EQ("OK", m_boxes[0].strButton);
        // A predefined icon is shared, so loading it again gives the handle the box shows.
        EXPECT_EQ(LoadIconA(nullptr, IDI_EXCLAMATION), m_boxes[0].hIcon) << "the exclamation icon";
        EXPECT_EQ("7,1", call.Text());
    }
}

// With 2 and 101 in the boxes, OK complains of the delay and does not mention the block size. With
// 50 in the delay the next OK complains of the 2, and with 5 both pass, giving "5,50" in one run
// of the dialog.
TEST_F(SettingsDialog, CorrectedDelayLetsTheBlockSizeBeChecked)
{
    CHostWindow host(100, 100, 640, 480);
    SettingsCall call = Run(
        "7,1", {SetText(IDC_BLOCK_SIZE, "2"), SetText(IDC_DELAY, "101"), Click(IDOK),
                TakeMessageBox(), ExpectFocusWithAllSelected(IDC_DELAY), SetText(IDC_DELAY, "50"),
                Click(IDOK), TakeMessageBox(), ExpectFocusWithAllSelected(IDC_BLOCK_SIZE),
                SetText(IDC_BLOCK_SIZE, "5"), Click(IDOK)});
    ASSERT_EQ(2u, m_boxes.size()) << "messages: " << Describe(m_boxes);
    EXPECT_EQ(kDelayRange, m_boxes[0].strText);
    EXPECT_EQ(kBlockSizeRange, m_boxes[1].strText);
    EXPECT_EQ("5,50", call.Text());
}

// Ways to cancel by hand. SCOPED_TRACE prints them as numbers: 0 for the button, 1 for Esc, 2 for
// the close box.
enum CancelBy
{
    kCancelButton,
    kEscape,
    kCloseBox
};

// What is typed must not reach the result, valid or not. The expected text is the parse of
// pszSettings: "2,500" is pulled into the ranges as "4,100", "20" gets the default delay 1, and a
// null or empty text gives "7,1".
struct CancelCase
{
    const char* pszSettings; // null: no text at all
    CancelBy by;
    const char* pszBlockSize; // typed before cancelling, or null
    const char* pszDelay;
    const char* pszExpected;
};

// settings passed, how the dialog is cancelled, boxes typed, text returned
const CancelCase kCancelCases[] = {
    {"2,500", kCancelButton, nullptr, nullptr, "4,100"},
    {"", kCancelButton, nullptr, nullptr, "7,1"},
    {"20", kCancelButton, nullptr, nullptr, "20,1"},
    {nullptr, kCancelButton, nullptr, nullptr, "7,1"},
    {"20,50", kCancelButton, "300", "0", "20,50"},
    {"20,50", kEscape, "abc", "999", "20,50"},
    {"20,50", kCloseBox, "", "-5", "20,50"},
};

TEST_F(SettingsDialog, CancelEscAndCloseBoxHandBackTheTextAsReceived)
{
    for (const CancelCase& c : kCancelCases)
    {
        SCOPED_TRACE(std::string("settings ") + (c.pszSettings ? c.pszSettings : "(null)") +
                     ", by " + std::to_string(c.by));
        CHostWindow host(100, 100, 640, 480);
        std::vector<DriverStep> steps = TypeIntoBoxes(c.pszBlockSize, c.pszDelay);
        if (c.by == kCancelButton)
            steps.push_back(Click(IDCANCEL));
        else if (c.by == kEscape)
            steps.push_back(Key(VK_ESCAPE));
        else
            steps.push_back(CloseBox());
        SettingsCall call = Run(c.pszSettings, steps);
        EXPECT_EQ(c.pszExpected, call.Text());
        EXPECT_EQ(100, call.nResult);
        // Cancelling skips the validation, so "abc" and an empty box bring no message.
        EXPECT_TRUE(m_boxes.empty()) << "messages: " << Describe(m_boxes);
    }
}

// The untidy text comes back as "30,40": the blanks go, and so does the third field. Running it
// twice shows that the first call leaves nothing that changes the second.
TEST_F(SettingsDialog, TwoCancelledCallsGiveEqualResults)
{
    CHostWindow host(100, 100, 640, 480);
    SettingsCall first = Run(" 30 , 40 ,x", {Click(IDCANCEL)});
    SettingsCall second = Run(" 30 , 40 ,x", {Click(IDCANCEL)});
    EXPECT_EQ("30,40", first.Text());
    EXPECT_EQ(first.strBuffer, second.strBuffer);
    EXPECT_EQ(first.nResult, second.nResult);
}

// The disabled state, the owner and the position are read while the dialog runs, since they cannot
// be seen after the call. After OK the host must be enabled and active again.
TEST_F(SettingsDialog, HostIsDisabledWhileItRunsAndTheDialogCentredOverIt)
{
    CHostWindow host(120, 80, 700, 500);
    SettingsCall call =
        Run("7,1", {Check(
                        [&host](CDialogDriver& driver)
                        {
                            EXPECT_FALSE(IsWindowEnabled(host.m_hWnd)) << "the host accepts input";
                            EXPECT_EQ(host.m_hWnd, GetWindow(driver.Dialog(), GW_OWNER)) << "owner";
                            RECT rcHost;
                            RECT rcDialog;
                            GetWindowRect(host.m_hWnd, &rcHost);
                            GetWindowRect(driver.Dialog(), &rcDialog);
                            // The centres are compared as whole pixels: a host from 120 to 820 has
                            // its centre at 470. Halving an odd sum drops a half, so a difference
                            // of 1 is let through.
                            const int nHostX = (rcHost.left + rcHost.right) / 2;
                            const int nHostY = (rcHost.top + rcHost.bottom) / 2;
                            const int nDialogX = (rcDialog.left + rcDialog.right) / 2;
                            const int nDialogY = (rcDialog.top + rcDialog.bottom) / 2;
                            EXPECT_LE(std::abs(nHostX - nDialogX), 1)
                                << "centre x: host " << nHostX << ", dialog " << nDialogX;
                            EXPECT_LE(std::abs(nHostY - nDialogY), 1)
                                << "centre y: host " << nHostY << ", dialog " << nDialogY;
                        }),
                    Click(IDOK)});
    EXPECT_EQ("7,1", call.Text());
    EXPECT_TRUE(IsWindowEnabled(host.m_hWnd));
    EXPECT_EQ(host.m_hWnd, GetActiveWindow());
}

// The dialog as it was when it was first shown.
struct FirstShow
{
    bool bSeen;
    RECT rcWindow;
    std::string strBlockSize;
    std::string strDelay;
    LRESULT lBlockSizeRange;
};

// A hook procedure gets no pointer of the caller's, so the record is global. The case resets it
// before the hook is set.
FirstShow g_firstShow;

// A hidden dialog is activated already when the platform gives the focus to its first control,
// so the moment that counts is WM_SHOWWINDOW.
LRESULT CALLBACK RecordFirstShow(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    HWND hWnd = pMsg->hwnd;
    // WM_SHOWWINDOW with a non-zero wParam means that the window is about to be shown. The caption
    // is asked last, as that may itself send a message, which comes through this hook too and must
    // be turned away by the cheap tests.
    if (nCode == HC_ACTION && pMsg->message == WM_SHOWWINDOW && pMsg->wParam != 0 &&
        !g_firstShow.bSeen && WindowText(hWnd) == kCaption)
    {
        // Set before the reads below, which send messages that pass through this hook again.
        g_firstShow.bSeen = true;
        GetWindowRect(hWnd, &g_firstShow.rcWindow);
        g_firstShow.strBlockSize = WindowText(GetDlgItem(hWnd, IDC_BLOCK_SIZE));
        g_firstShow.strDelay = WindowText(GetDlgItem(hWnd, IDC_DELAY));
        g_firstShow.lBlockSizeRange =
            SendMessageA(GetDlgItem(hWnd, IDC_SPIN_BLOCK_SIZE), UDM_GETRANGE, 0, 0);
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

TEST_F(SettingsDialog, IsSetUpAndCentredBeforeItIsShown)
{
    CHostWindow host(150, 120, 600, 400);
    g_firstShow = FirstShow();
    // WH_CALLWNDPROC runs before the window procedure gets a sent message, so the record shows the
    // dialog as it was before it handled being shown. The hook is limited to this thread, in which
    // the dialog runs, and so needs no module handle.
    HHOOK hHook = SetWindowsHookExA(WH_CALLWNDPROC, RecordFirstShow, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    RECT rcRunning = {};
    SettingsCall call = Run("20,50", {Check([&rcRunning](CDialogDriver& driver)
                                            { GetWindowRect(driver.Dialog(), &rcRunning); }),
                                      Click(IDCANCEL)});
    UnhookWindowsHookEx(hHook);
    EXPECT_EQ("20,50", call.Text());
    ASSERT_TRUE(g_firstShow.bSeen) << "the dialog was never shown";
    EXPECT_EQ("20", g_firstShow.strBlockSize);
    EXPECT_EQ("50", g_firstShow.strDelay);
    // The lower limit is in the high word and the upper in the low word: 0x0004 is 4 and 0x012C is
    // 300.
    EXPECT_EQ(0x4012C, g_firstShow.lBlockSizeRange);
    EXPECT_TRUE(EqualRect(&rcRunning, &g_firstShow.rcWindow))
        << "moved after it was shown: from (" << g_firstShow.rcWindow.left << ","
        << g_firstShow.rcWindow.top << ") to (" << rcRunning.left << "," << rcRunning.top << ")";
}

TEST_F(SettingsDialog, LastActivePopupOfTheHostOwnsTheDialog)
{
    CHostWindow host(100, 100, 640, 480);
    CHostWindow popup(200, 200, 300, 200, host.m_hWnd, WS_POPUP | WS_CAPTION);
    ASSERT_EQ(popup.m_hWnd, GetActiveWindow());
    SettingsCall call =
        Run("7,1", {Check(
                        [&](CDialogDriver& driver)
                        {
                            EXPECT_EQ(popup.m_hWnd, GetWindow(driver.Dialog(), GW_OWNER));
                            EXPECT_FALSE(IsWindowEnabled(popup.m_hWnd));
                            // Disabling the owner alone is not enough: a host left enabled would
                            // still take input while the dialog runs.
                            EXPECT_FALSE(IsWindowEnabled(host.m_hWnd))
                                << "the top-level window above the owner";
                        }),
                    Click(IDCANCEL)});
    EXPECT_EQ("7,1", call.Text());
    EXPECT_TRUE(IsWindowEnabled(popup.m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(host.m_hWnd));
    EXPECT_EQ(popup.m_hWnd, GetActiveWindow());
}

// Builds no host, so the dialog has no owner to be centred over. A window left active by an
// earlier case would become the owner, which the first check rules out.
TEST_F(SettingsDialog, WithNoActiveWindowItIsCentredInTheWorkArea)
{
    ASSERT_EQ(nullptr, GetActiveWindow()) << "a window of an earlier case is still active";
    RECT rcWork;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0);
    SettingsCall call = Run(
        "7,1", {Check(
                    [&rcWork](CDialogDriver& driver)
                    {
                        EXPECT_EQ(nullptr, GetWindow(driver.Dialog(), GW_OWNER));
                        RECT rc;
                        GetWindowRect(driver.Dialog(), &rc);
                        // left + right is twice the centre, so the comparison needs no halving,
                        // and a limit of 2 here is one pixel of the centre.
                        EXPECT_LE(std::abs((rc.left + rc.right) - (rcWork.left + rcWork.right)), 2)
                            << "left " << rc.left << ", right " << rc.right;
                        EXPECT_LE(std::abs((rc.top + rc.bottom) - (rcWork.top + rcWork.bottom)), 2)
                            << "top " << rc.top << ", bottom " << rc.bottom;
                    }),
                Click(IDCANCEL)});
    EXPECT_EQ("7,1", call.Text());
}

struct UpDownCase
{
    int nUpDown;
    int nBuddy;
    LRESULT lRange; // UDM_GETRANGE: upper limit in the low word, lower in the high word
};

// up-down control, its buddy, its range
const UpDownCase kUpDowns[] = {
    {IDC_SPIN_BLOCK_SIZE, IDC_BLOCK_SIZE, 0x4012C},
    {IDC_SPIN_DELAY, IDC_DELAY, 100},
};

TEST_F(SettingsDialog, UpDownControlsServeTheirBoxesWithinTheRanges)
{
    CHostWindow host(100, 100, 640, 480);
    SettingsCall call = Run(
        "7,1", {Check(
                    [](CDialogDriver& driver)
                    {
                        for (const UpDownCase& c : kUpDowns)
                        {
                            SCOPED_TRACE("up-down " + std::to_string(c.nUpDown));
                            HWND hWndUpDown = driver.Item(c.nUpDown);
                            HWND hWndBuddy = driver.Item(c.nBuddy);
                            EXPECT_EQ(c.lRange, SendMessageA(hWndUpDown, UDM_GETRANGE, 0, 0));
                            EXPECT_EQ(reinterpret_cast<LRESULT>(hWndBuddy),
                                      SendMessageA(hWndUpDown, UDM_GETBUDDY, 0, 0));
                            // UDS_ALIGNRIGHT: the box narrows and the arrows sit on its right
                            // edge, inside the box's rectangle of the template. Wine's arrows
                            // overlap the box's border by 2 pixels and end 2 pixels short of
                            // that rectangle's right edge.
                            RECT rcTemplate = {0, 0, 40, 14};
                            // Turns the box's template size of 40 by 14 dialog units into pixels,
                            // which depend on the dialog's font.
                            MapDialogRect(driver.Dialog(), &rcTemplate);
                            RECT rcBuddy;
                            RECT rcUpDown;
                            GetWindowRect(hWndBuddy, &rcBuddy);
                            GetWindowRect(hWndUpDown, &rcUpDown);
                            // The box gives up width on the right and keeps its left edge, so the
                            // template's right edge is found from there.
                            const LONG nTemplateRight = rcBuddy.left + rcTemplate.right;
                            SCOPED_TRACE("box " + std::to_string(rcBuddy.left) + ".." +
                                         std::to_string(rcBuddy.right) + ", arrows " +
                                         std::to_string(rcUpDown.left) + ".." +
                                         std::to_string(rcUpDown.right) + ", template right " +
                                         std::to_string(nTemplateRight));
                            EXPECT_LT(rcBuddy.right - rcBuddy.left, rcTemplate.right)
                                << "the box did not narrow";
                            EXPECT_EQ(rcTemplate.bottom, rcBuddy.bottom - rcBuddy.top);
                            EXPECT_EQ(rcBuddy.top, rcUpDown.top);
                            EXPECT_EQ(rcBuddy.bottom, rcUpDown.bottom);
                            EXPECT_LE(rcUpDown.left, rcBuddy.right) << "gap before the arrows";
                            // With the line above, the arrows may start from 2 pixels inside the
                            // box up to its edge: for a box ending at 100, from 98 to 100.
                            EXPECT_GE(rcUpDown.left, rcBuddy.right - 2) << "arrows over the box";
                            EXPECT_LE(rcUpDown.right, nTemplateRight) << "arrows beyond the box";
                            EXPECT_GE(rcUpDown.right, nTemplateRight - 2) << "arrows short";
                        }
                    }),
                Click(IDCANCEL)});
    EXPECT_EQ("7,1", call.Text());
}

// Each limit appears twice, once reached by a step and once already held. From 300 another step up
// must stay at 300 and not jump to 4.
struct ArrowCase
{
    int nBox;
    const char* pszBefore;
    UINT vk;
    const char* pszAfter;
};

// box, its text, arrow key, its text afterwards
const ArrowCase kArrowCases[] = {
    {IDC_BLOCK_SIZE, "299", VK_UP, "300"}, {IDC_BLOCK_SIZE, "300", VK_UP, "300"},
    {IDC_BLOCK_SIZE, "5", VK_DOWN, "4"},   {IDC_BLOCK_SIZE, "4", VK_DOWN, "4"},
    {IDC_DELAY, "99", VK_UP, "100"},       {IDC_DELAY, "100", VK_UP, "100"},
    {IDC_DELAY, "1", VK_DOWN, "0"},        {IDC_DELAY, "0", VK_DOWN, "0"},
};

TEST_F(SettingsDialog, ArrowKeysStepWithinTheRangeWithoutWrapping)
{
    CHostWindow host(100, 100, 640, 480);
    std::vector<DriverStep> steps;
    // The rows share one dialog, so each sets its own starting text first. The last block size is
    // 4 and the last delay 0, which is what OK returns.
    for (const ArrowCase& c : kArrowCases)
    {
        steps.push_back(SetText(c.nBox, c.pszBefore));
        steps.push_back(KeyTo(c.nBox, c.vk));
        // The step keeps a copy of the row, as it runs after the loop has ended.
        steps.push_back(Check(
            [c](CDialogDriver& driver)
            {
                EXPECT_EQ(c.pszAfter, WindowText(driver.Item(c.nBox)))
                    << "box " << c.nBox << " from " << c.pszBefore << ", key " << c.vk;
            }));
    }
    steps.push_back(Click(IDOK));
    SettingsCall call = Run("7,1", steps);
    EXPECT_EQ("4,0", call.Text());
}

// With room for the text, the result and the size are the stated size; without it the result is -1
// and the size is the text's length. "300,100" needs 7: 6 is refused and 7 is enough.
struct SizeCase
{
    const char* pszSettings;
    int nSize;
    int nResult;
    int nSizeAfter;
    const char* pszText; // null: the buffer is untouched
};

// settings, stated size, result, size afterwards, text in the buffer
const SizeCase kSizeCases[] = {
    {"7,1", 0, -1, 3, nullptr}, {"7,1", -5, -1, 3, nullptr},     {"300,100", 6, -1, 7, nullptr},
    {"7,1", 3, 3, 3, "7,1"},    {"300,100", 7, 7, 7, "300,100"}, {"20,50", 100, 100, 100, "20,50"},
};

TEST_F(SettingsDialog, StatedSizeDecidesWhetherTheTextIsCopied)
{
    for (const SizeCase& c : kSizeCases)
    {
        SCOPED_TRACE(std::string(c.pszSettings) + ", stated size " + std::to_string(c.nSize));
        CHostWindow host(100, 100, 640, 480);
        // The real size is the same for each row, so a stated 0 or -5 describes a buffer that
        // could in fact hold the text, and a stray write of it would land inside and be seen.
        const int nBytes = 101;
        SettingsCall call = Run(c.pszSettings, {Click(IDOK)}, c.nSize, nBytes);
        EXPECT_EQ(c.nResult, call.nResult);
        EXPECT_EQ(c.nSizeAfter, call.nSize);
        std::string strExpected(nBytes, '\xFF');
        // Lays the text and its NUL over the 0xFF bytes; the added 1 is for the NUL. On a refusal
        // the expectation stays at 0xFF throughout, so not even a NUL may be written.
        if (c.pszText != nullptr)
            strExpected.replace(0, strlen(c.pszText) + 1, c.pszText, strlen(c.pszText) + 1);
        EXPECT_EQ(strExpected, call.strBuffer) << "buffer bytes";
    }
}

// Calls the entry point again from a step of the outer dialog, so the outer call waits on the
// stack while the inner one runs to its end. The outer must keep its typed 9, and the two results
// must not mix: "20,0" inside, "9,1" outside.
TEST_F(SettingsDialog, NestedCallRunsItsOwnDialogFirst)
{
    CHostWindow host(100, 100, 640, 480);
    std::string strInner;
    HWND hWndOuter = nullptr;
    SettingsCall call =
        Run("7,1", {SetText(IDC_BLOCK_SIZE, "9"),
                    Do(
                        [&](CDialogDriver& outer)
                        {
                            hWndOuter = outer.Dialog();
                            // The host's window procedure calling again from inside the dialog's
                            // loop.
                            CDialogDriver inner(
                                kCaption, "Dissolve",
                                {Check(
                                     [&](CDialogDriver& driver)
                                     {
                                         EXPECT_NE(hWndOuter, driver.Dialog());
                                         // The outer dialog is the active window at the second
                                         // call and so takes the host's place as owner.
                                         EXPECT_EQ(hWndOuter, GetWindow(driver.Dialog(), GW_OWNER));
                                         EXPECT_FALSE(IsWindowEnabled(hWndOuter));
                                         EXPECT_EQ("20", WindowText(driver.Item(IDC_BLOCK_SIZE)));
                                     }),
                                 SetText(IDC_DELAY, "0"), Click(IDOK)});
                            char szSettings[] = "20,50";
                            char szBuffer[16] = "";
                            int nSize = 15;
                            EXPECT_EQ(15, g_pfnGetSettings(szSettings, 0, szBuffer, &nSize));
                            EXPECT_TRUE(inner.Finished());
                            strInner = szBuffer;
                            EXPECT_TRUE(IsWindowEnabled(hWndOuter))
                                << "the outer dialog after the inner";
                            // Read after the inner call: values held in common by both dialogs
                            // would show here.
                            EXPECT_EQ("9", WindowText(outer.Item(IDC_BLOCK_SIZE)));
                        }),
                    Click(IDOK)});
    EXPECT_EQ("20,0", strInner);
    EXPECT_EQ("9,1", call.Text());
    EXPECT_EQ(host.m_hWnd, GetActiveWindow());
}

} // namespace
