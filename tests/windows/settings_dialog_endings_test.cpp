// kvPlg_Transition_GetSettings in the built Dissolve.tns ended by the host or the platform rather
// than by the user: every ending returns the call, with no window of the module left and the
// host's windows given back.
#include "resources/resource.h"
#include "tests/windows/settings_dialog_fixture.h"
#include "tests/windows/support/import_patch.h"
#include "tests/windows/support/window_class.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Windows of the calling thread made by the module: its dialog.
BOOL CALLBACK CountModuleWindow(HWND hWnd, LPARAM lParam)
{
    if (GetWindowLongPtrA(hWnd, GWLP_HINSTANCE) == reinterpret_cast<LONG_PTR>(g_pLibrary->Handle()))
        ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

int CountModuleWindows()
{
    int cWindows = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountModuleWindow, reinterpret_cast<LPARAM>(&cWindows));
    return cWindows;
}

// Posted messages still queued on this thread, taken off the queue and named.
std::string TakePostedMessages()
{
    std::string strMessages;
    MSG msg;
    for (int i = 0; i < 20 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE); ++i)
    {
        char szMessage[32];
        wsprintfA(szMessage, "0x%04X ", msg.message);
        strMessages += szMessage;
    }
    return strMessages;
}

BOOL CALLBACK FindSettingsDialogProc(HWND hWnd, LPARAM lParam)
{
    char szClass[16] = "";
    GetClassNameA(hWnd, szClass, sizeof(szClass));
    if (lstrcmpA(szClass, "#32770") != 0 || WindowText(hWnd) != kCaption)
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

// The settings dialog of this thread, shown or not yet.
HWND FindSettingsDialog()
{
    HWND hWndDialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindSettingsDialogProc,
                      reinterpret_cast<LPARAM>(&hWndDialog));
    return hWndDialog;
}

TEST_F(SettingsDialog, QuitEndsTheDialogAndStaysQueuedWithItsCode)
{
    CHostWindow host(100, 100, 640, 480);
    std::string strBuffer(101, '\xFF');
    int nSize = 100;
    int nResult = 0;
    {
        CDialogDriver driver(
            kCaption, "Dissolve",
            {SetText(IDC_BLOCK_SIZE, "300"), Do([](CDialogDriver&) { PostQuitMessage(42); })});
        char szSettings[] = "2,500";
        nResult = g_pfnGetSettings(szSettings, 0, &strBuffer[0], &nSize);
        EXPECT_TRUE(driver.Finished());
    }
    EXPECT_EQ(100, nResult);
    EXPECT_STREQ("4,100", strBuffer.c_str()) << "a run ended by quit hands back the parse";

    EXPECT_TRUE(IsWindowEnabled(host.m_hWnd)) << "the host is enabled again";
    EXPECT_EQ(host.m_hWnd, GetActiveWindow()) << "the host is active again";
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "the quit message is gone";
    EXPECT_EQ(42u, msg.wParam) << "exit code of the quit message";
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "a second quit";
}

enum DestroyTarget
{
    kDestroyHost,
    kDestroyPopup,
    kDestroyDialog
};

struct DestroyCase
{
    const char* pszName;
    bool bPopupOwns;      // a pop-up of the host is active and owns the dialog
    bool bDuringMessage;  // a validation message is up when the window goes
    bool bHiddenFirst;    // the host hides its pop-ups, the dialog among them, first
    DestroyTarget target; // the window destroyed half a second in
};

// name, pop-up owner, message up, hidden first, window destroyed
const DestroyCase kDestroyCases[] = {
    {"the host closes its window", false, false, false, kDestroyHost},
    {"the host closes its window under a message", false, true, false, kDestroyHost},
    {"the owning pop-up closes; the host stays", true, false, false, kDestroyPopup},
    {"the host closes its window and its owning pop-up with it", true, false, false, kDestroyHost},
    {"the dialog is destroyed directly", false, false, false, kDestroyDialog},
    {"the dialog is destroyed under a message", false, true, false, kDestroyDialog},
    {"the host hides its pop-ups, then closes its window", false, false, true, kDestroyHost},
};

// The module's calls of EnableWindow, each with whether its window still existed: under Wine a
// destroyed window's handle is not reused at once, so only the call itself shows the fault.
struct EnableCall
{
    HWND hWnd;
    BOOL bEnable;
    bool bWindowExisted;
};

typedef BOOL(WINAPI* PFN_ENABLEWINDOW)(HWND hWnd, BOOL bEnable);
PFN_ENABLEWINDOW g_pfnEnableWindow = nullptr;
std::vector<EnableCall> g_enableCalls;

BOOL WINAPI RecordingEnableWindow(HWND hWnd, BOOL bEnable)
{
    g_enableCalls.push_back({hWnd, bEnable, IsWindow(hWnd) != FALSE});
    return g_pfnEnableWindow(hWnd, bEnable);
}

// A dialog whose window is destroyed from outside ends the call: it hands back the parse of the
// text it was given, leaves no window behind and gives back every window that still exists,
// without naming one that is gone.
TEST_F(SettingsDialog, WindowDestroyedFromOutsideEndsTheCall)
{
    CImportPatch enableWindow(g_pLibrary->Handle(), "user32.dll", "EnableWindow",
                              reinterpret_cast<void*>(RecordingEnableWindow));
    ASSERT_TRUE(enableWindow.IsActive()) << "the module's import of EnableWindow was not found";
    g_pfnEnableWindow = enableWindow.Original<PFN_ENABLEWINDOW>();
    // The platform disables and enables the owner; the module's own calls are for the window
    // above a pop-up owner, and for an owner the run left disabled.
    size_t cEnableCalls = 0;
    for (const DestroyCase& c : kDestroyCases)
    {
        SCOPED_TRACE(c.pszName);
        g_enableCalls.clear();
        CHostWindow host(100, 100, 640, 480);
        CHostWindow popup(200, 200, 300, 200, host.m_hWnd, WS_POPUP | WS_CAPTION);
        if (!c.bPopupOwns)
        {
            DestroyWindow(popup.m_hWnd);
            popup.m_hWnd = nullptr;
            SetActiveWindow(host.m_hWnd);
        }
        HWND hWndDialog = nullptr;
        int cWhileUp = 0;
        std::vector<DriverStep> steps = {SetText(IDC_BLOCK_SIZE, c.bDuringMessage ? "abc" : "300"),
                                         Do(
                                             [&](CDialogDriver& driver)
                                             {
                                                 hWndDialog = driver.Dialog();
                                                 cWhileUp = CountModuleWindows();
                                             })};
        HWND hWndHost = host.m_hWnd;
        if (c.bHiddenFirst)
        {
            steps.push_back(Do(
                [hWndHost](CDialogDriver& driver)
                {
                    ShowOwnedPopups(hWndHost, FALSE);
                    EXPECT_FALSE(IsWindowVisible(driver.Dialog())) << "the dialog stayed shown";
                }));
        }
        steps.push_back(Pause(500));
        if (c.bDuringMessage)
            steps.push_back(Click(IDOK));
        steps.push_back({[&](CDialogDriver& driver)
                         {
                             if (c.bDuringMessage && driver.FindMessageBox() == nullptr)
                                 return false;
                             CHostWindow& window = c.target == kDestroyPopup ? popup : host;
                             if (c.target == kDestroyDialog)
                             {
                                 EXPECT_TRUE(DestroyWindow(driver.Dialog()));
                                 return true;
                             }
                             EXPECT_TRUE(DestroyWindow(window.m_hWnd));
                             window.m_hWnd = nullptr;
                             // The host's pop-ups go with it.
                             if (c.target == kDestroyHost)
                                 popup.m_hWnd = nullptr;
                             return true;
                         },
                         true});
        SettingsCall call = Run("2,500", steps);

        EXPECT_EQ(100, call.nResult);
        EXPECT_EQ("4,100", call.Text()) << "the parse of the text given";
        EXPECT_EQ(1, cWhileUp) << "windows of the module while the dialog runs";
        EXPECT_EQ(0, CountModuleWindows()) << "windows of the module after the call";
        EXPECT_FALSE(IsWindow(hWndDialog)) << "the dialog's window is still there";
        EXPECT_EQ(nullptr, FindWindowA("#32770", ModuleBaseName().c_str()))
            << "a message box is still open";
        EXPECT_TRUE(m_quitCodes.empty()) << "a quit message was posted";
        for (HWND hWnd : {host.m_hWnd, popup.m_hWnd})
        {
            if (hWnd != nullptr)
            {
                EXPECT_TRUE(IsWindowEnabled(hWnd)) << "a window the dialog disabled";
            }
        }
        cEnableCalls += g_enableCalls.size();
        for (const EnableCall& call : g_enableCalls)
        {
            EXPECT_TRUE(call.bWindowExisted) << "EnableWindow(" << call.hWnd << ", " << call.bEnable
                                             << ") named a window that no longer exists";
        }
    }

    EXPECT_NE(0u, cEnableCalls) << "no EnableWindow call seen in any case: the recorder is not in";

    // Nothing of those dialogs is left to disturb the next call.
    CHostWindow host(100, 100, 640, 480);
    SettingsCall call = Run("2,500", {SetText(IDC_BLOCK_SIZE, "30"), Click(IDOK)});
    EXPECT_EQ(100, call.nResult);
    EXPECT_EQ("30,100", call.Text());
}

enum EndBy
{
    kEndDialogOnTimer,  // the platform's EndDialog from a timer of the dialog's thread
    kEndDialogOnThread, // the platform's EndDialog from another thread
    kCommandOnThread,   // WM_COMMAND sent from another thread
};

struct EndCase
{
    const char* pszName;
    EndBy by;
    int nCode;
    const char* pszExpected;
};

// name, how the host ends the dialog, the code it gives, the text returned: "2,500" comes in,
// and the block-size box holds 30 when the dialog ends. EndDialog ends it as Cancel whatever
// the code, as the dialog cannot read it.
const EndCase kEndCases[] = {
    {"EndDialog(IDCANCEL) from a timer", kEndDialogOnTimer, IDCANCEL, "4,100"},
    {"EndDialog(IDOK) from a timer", kEndDialogOnTimer, IDOK, "4,100"},
    {"EndDialog(IDCANCEL) from another thread", kEndDialogOnThread, IDCANCEL, "4,100"},
    {"EndDialog(IDOK) from another thread", kEndDialogOnThread, IDOK, "4,100"},
    {"WM_COMMAND IDOK sent from another thread", kCommandOnThread, IDOK, "30,100"},
    {"WM_COMMAND IDCANCEL sent from another thread", kCommandOnThread, IDCANCEL, "4,100"},
};

// However the host ends the dialog, the call returns at once with the text stated; no window of
// the module is left, hidden ones included, the owner is enabled and nothing is left queued.
TEST_F(SettingsDialog, EndedByTheHostTheCallReturnsAtOnce)
{
    for (const EndCase& c : kEndCases)
    {
        SCOPED_TRACE(c.pszName);
        CHostWindow host(100, 100, 640, 480);
        SettingsCall call;
        if (c.by == kEndDialogOnTimer)
        {
            const int nCode = c.nCode;
            // The driver's steps run in a timer of the dialog's thread.
            call = Run("2,500", {SetText(IDC_BLOCK_SIZE, "30"),
                                 Do([nCode](CDialogDriver& driver)
                                    { EXPECT_TRUE(EndDialog(driver.Dialog(), nCode)); })});
        }
        else
        {
            bool bMissedDeadline = false;
            call = RunActedOnFromAnotherThread(
                "2,500",
                [c](HWND hWndDialog)
                {
                    HWND hWndEdit = GetDlgItem(hWndDialog, IDC_BLOCK_SIZE);
                    SetWindowTextA(hWndEdit, "30");
                    // The box's repaint would wake the dialog's thread: let it finish first.
                    for (int i = 0; i < 200 && GetUpdateRect(hWndEdit, nullptr, FALSE); ++i)
                        Sleep(10);
                    Sleep(50);
                    if (c.by == kEndDialogOnThread)
                        EndDialog(hWndDialog, c.nCode);
                    else
                        SendMessageA(hWndDialog, WM_COMMAND, MAKEWPARAM(c.nCode, BN_CLICKED), 0);
                },
                &bMissedDeadline);
            EXPECT_FALSE(bMissedDeadline) << "the call still ran " << CDialogDriver::kEndGraceMs
                                          << " ms after the dialog was ended";
        }
        EXPECT_EQ(100, call.nResult);
        EXPECT_EQ(c.pszExpected, call.Text());
        EXPECT_EQ(0, CountModuleWindows()) << "windows of the module after the call";
        EXPECT_TRUE(IsWindowEnabled(host.m_hWnd)) << "the owner is still disabled";
        EXPECT_EQ("", TakePostedMessages()) << "messages left in the queue";
    }
}

// The host's EndDialog(IDOK) on the settings dialog, once, noting whether it was shown then.
struct HostEnd
{
    bool bCalled;
    bool bWasVisible;
};

HostEnd g_hostEnd;

void HostEndsDialog(HWND hWndDialog)
{
    if (hWndDialog == nullptr || g_hostEnd.bCalled)
        return;
    g_hostEnd.bCalled = true;
    g_hostEnd.bWasVisible = IsWindowVisible(hWndDialog) != FALSE;
    EndDialog(hWndDialog, IDOK);
}

const UINT kEndTheDialog = WM_APP + 1;

LRESULT CALLBACK PosterWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kEndTheDialog)
    {
        HostEndsDialog(FindSettingsDialog());
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

void CALLBACK EndOnTimer(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    KillTimer(nullptr, idEvent);
    HostEndsDialog(FindSettingsDialog());
}

LRESULT CALLBACK EndAtActivation(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE && reinterpret_cast<HWND>(wParam) == FindSettingsDialog())
        HostEndsDialog(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

LRESULT CALLBACK EndAtInitDialog(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && pMsg->message == WM_INITDIALOG && WindowText(pMsg->hwnd) == kCaption)
        HostEndsDialog(pMsg->hwnd);
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

enum EndDialogWhen
{
    kPostedBeforeTheCall, // a message the host posted before the call
    kZeroTimer,           // a timer of 0 ms set before the call
    kAtActivation,        // a WH_CBT hook as the dialog is activated
    kAtInitDialog,        // a WH_CALLWNDPROC hook at WM_INITDIALOG
    kAfterHide,           // ShowWindow(SW_HIDE) on the dialog's thread
    kAfterHideElsewhere,  // ShowWindow(SW_HIDE), then EndDialog, from another thread
    kAfterPopupsHidden,   // ShowOwnedPopups(owner, FALSE)
    kAfterStrayShow,      // WM_SHOWWINDOW(FALSE, 0) sent with no hide
    kAfterStyleHide,      // WS_VISIBLE taken off the window's style
};

struct EndDialogCase
{
    const char* pszName;
    EndDialogWhen when;
};

// name, when the host calls EndDialog(IDOK): the first four before the dialog is first shown
const EndDialogCase kEndDialogCases[] = {
    {"a message posted before the call", kPostedBeforeTheCall},
    {"a 0 ms timer", kZeroTimer},
    {"a CBT hook at activation", kAtActivation},
    {"a hook at WM_INITDIALOG", kAtInitDialog},
    {"after ShowWindow(SW_HIDE)", kAfterHide},
    {"after ShowWindow(SW_HIDE) from another thread", kAfterHideElsewhere},
    {"after ShowOwnedPopups(FALSE)", kAfterPopupsHidden},
    {"after a stray WM_SHOWWINDOW(FALSE, 0)", kAfterStrayShow},
    {"after WS_VISIBLE taken off its style", kAfterStyleHide},
};

// The hide that comes before the host's EndDialog, on the dialog's thread.
void HideBeforeTheEnd(EndDialogWhen when, HWND hWndHost, HWND hWndDialog)
{
    switch (when)
    {
    case kAfterHide:
        ShowWindow(hWndDialog, SW_HIDE);
        break;
    case kAfterPopupsHidden:
        ShowOwnedPopups(hWndHost, FALSE);
        break;
    case kAfterStrayShow:
        SendMessageA(hWndDialog, WM_SHOWWINDOW, FALSE, 0);
        break;
    case kAfterStyleHide:
        SetWindowLongA(hWndDialog, GWL_STYLE,
                       GetWindowLongA(hWndDialog, GWL_STYLE) & ~static_cast<LONG>(WS_VISIBLE));
        break;
    default:
        break;
    }
}

// The platform's EndDialog ends the call in whatever state it finds the dialog: not yet shown,
// hidden by any means, or told of a hide that did not happen. The call returns at once as after
// Cancel, whatever code EndDialog was given; no window of the module is left, the owner is
// enabled and nothing is left queued.
TEST_F(SettingsDialog, EndDialogEndsTheCallInEveryState)
{
    ASSERT_EQ(0u, RegisterProgramWindowClass("DissolveTestPoster", PosterWndProc));
    for (const EndDialogCase& c : kEndDialogCases)
    {
        SCOPED_TRACE(c.pszName);
        g_hostEnd = HostEnd();
        CHostWindow host(100, 100, 640, 480);
        HWND hWndHost = host.m_hWnd;
        // Not shown, so it owns nothing and is never the active window.
        HWND hWndPoster = CreateWindowExA(0, "DissolveTestPoster", "", WS_POPUP, 0, 0, 10, 10,
                                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, hWndPoster);
        HHOOK hHook = nullptr;
        std::vector<DriverStep> steps;
        SettingsCall call;
        bool bMissedDeadline = false;
        switch (c.when)
        {
        case kPostedBeforeTheCall:
            PostMessageA(hWndPoster, kEndTheDialog, 0, 0);
            break;
        case kZeroTimer:
            SetTimer(nullptr, 0, 0, EndOnTimer);
            // Due, after the platform's minimum of 10 ms, when the dialog's loop first looks at
            // the queue, as wherever the dialog takes longer than that to be made.
            Sleep(30);
            break;
        case kAtActivation:
            hHook = SetWindowsHookExA(WH_CBT, EndAtActivation, nullptr, GetCurrentThreadId());
            break;
        case kAtInitDialog:
            hHook =
                SetWindowsHookExA(WH_CALLWNDPROC, EndAtInitDialog, nullptr, GetCurrentThreadId());
            break;
        default:
            steps = {Do(
                         [&c, hWndHost](CDialogDriver& driver)
                         {
                             HideBeforeTheEnd(c.when, hWndHost, driver.Dialog());
                             // A stray WM_SHOWWINDOW hides nothing.
                             EXPECT_EQ(c.when == kAfterStrayShow,
                                       IsWindowVisible(driver.Dialog()) != FALSE)
                                 << "the dialog's visibility after the hide";
                         }),
                     Pause(100),
                     Do([](CDialogDriver& driver) { HostEndsDialog(driver.Dialog()); })};
            break;
        }
        if (c.when == kAfterHideElsewhere)
        {
            call = RunActedOnFromAnotherThread(
                "2,500",
                [](HWND hWndDialog)
                {
                    ShowWindow(hWndDialog, SW_HIDE);
                    Sleep(100);
                    g_hostEnd.bCalled = true;
                    g_hostEnd.bWasVisible = IsWindowVisible(hWndDialog) != FALSE;
                    EndDialog(hWndDialog, IDOK);
                },
                &bMissedDeadline);
        }
        else
        {
            call = Run("2,500", steps);
        }
        if (hHook != nullptr)
            UnhookWindowsHookEx(hHook);
        DestroyWindow(hWndPoster);

        EXPECT_TRUE(g_hostEnd.bCalled) << "the case never called EndDialog";
        // Before the first show, and after every hide but the stray WM_SHOWWINDOW's, EndDialog
        // finds the dialog hidden.
        EXPECT_EQ(c.when == kAfterStrayShow, g_hostEnd.bWasVisible)
            << "the dialog's visibility when EndDialog was called";
        EXPECT_FALSE(bMissedDeadline) << "the call still ran " << CDialogDriver::kEndGraceMs
                                      << " ms after the dialog was ended";
        EXPECT_EQ(100, call.nResult);
        EXPECT_EQ("4,100", call.Text());
        EXPECT_EQ(0, CountModuleWindows()) << "windows of the module after the call";
        EXPECT_TRUE(IsWindowEnabled(hWndHost)) << "the owner is still disabled";
        EXPECT_EQ("", TakePostedMessages()) << "messages left in the queue";
    }
}

// An OK refused after the delay was stored, then the host's EndDialog(IDOK): the text the dialog
// was given comes back, not the stored delay.
TEST_F(SettingsDialog, EndDialogAfterARefusedOkHandsBackTheTextAsReceived)
{
    CHostWindow host(100, 100, 640, 480);
    SettingsCall call = Run(
        "7,1",
        {SetText(IDC_DELAY, "50"), SetText(IDC_BLOCK_SIZE, "abc"), Click(IDOK), TakeMessageBox(),
         Do([](CDialogDriver& driver) { EXPECT_TRUE(EndDialog(driver.Dialog(), IDOK)); })});
    ASSERT_EQ(1u, m_boxes.size()) << "messages: " << Describe(m_boxes);
    EXPECT_EQ(kNotAnInteger, m_boxes[0].strText);
    EXPECT_EQ("7,1", call.Text());
}

// command, text returned: "2,500" comes in, and the block-size box holds 30.
const struct
{
    int nCommand;
    const char* pszExpected;
} kAcceleratorCases[] = {
    {IDOK, "30,100"},
    {IDCANCEL, "4,100"},
};

// WM_COMMAND with notification code 1 and no control, as an accelerator sends it, acts as the
// button of that identifier.
TEST_F(SettingsDialog, AcceleratorCommandsActAsTheirButtons)
{
    for (const auto& c : kAcceleratorCases)
    {
        SCOPED_TRACE(c.nCommand == IDOK ? "IDOK" : "IDCANCEL");
        CHostWindow host(100, 100, 640, 480);
        const int nCommand = c.nCommand;
        SettingsCall call =
            Run("2,500",
                {SetText(IDC_BLOCK_SIZE, "30"),
                 Do([nCommand](CDialogDriver& driver)
                    { PostMessageA(driver.Dialog(), WM_COMMAND, MAKEWPARAM(nCommand, 1), 0); })});
        EXPECT_EQ(c.pszExpected, call.Text());
        EXPECT_TRUE(m_boxes.empty()) << "messages: " << Describe(m_boxes);
    }
}

// Every WM_ENABLE the windows of this thread receive, in order.
std::vector<std::pair<HWND, BOOL>> g_enables;

LRESULT CALLBACK RecordEnable(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && pMsg->message == WM_ENABLE)
        g_enables.push_back({pMsg->hwnd, static_cast<BOOL>(pMsg->wParam)});
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// "-+" for a window disabled, then enabled again.
std::string EnablesOf(HWND hWnd)
{
    std::string str;
    for (const auto& enable : g_enables)
        if (enable.first == hWnd)
            str += enable.second ? "+" : "-";
    return str;
}

enum OwnerKind
{
    kHostOwns,         // the host's window, enabled
    kPopupOwns,        // an enabled pop-up of the enabled host: the pop-up owns, the host is above
    kDisabledHostOwns, // the host's window, disabled before the call
};

enum Ending
{
    kEndByOk,
    kEndByHostEndDialog,
    kEndByQuit,
    kEndByDestroy,
    kEndAtInitDialog,
};

const char* EndingName(Ending ending)
{
    const char* const kNames[] = {"OK", "the host's EndDialog", "a quit message",
                                  "the dialog destroyed", "EndDialog at WM_INITDIALOG"};
    return kNames[ending];
}

// The owner is disabled by the platform's modal loop and the window above it by the dialog; each
// is enabled again exactly once whichever way the run ends, and a window that was disabled
// before the call is disabled after it.
TEST_F(SettingsDialog, OwnerIsGivenBackOnceOnEveryEnding)
{
    HHOOK hHook = SetWindowsHookExA(WH_CALLWNDPROC, RecordEnable, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    for (OwnerKind owner : {kHostOwns, kPopupOwns, kDisabledHostOwns})
    {
        for (Ending ending :
             {kEndByOk, kEndByHostEndDialog, kEndByQuit, kEndByDestroy, kEndAtInitDialog})
        {
            SCOPED_TRACE(std::string(owner == kHostOwns    ? "the host owns"
                                     : owner == kPopupOwns ? "a pop-up owns"
                                                           : "the disabled host owns") +
                         ", ended by " + EndingName(ending));
            CHostWindow host(100, 100, 640, 480);
            CHostWindow popup(200, 200, 300, 200, host.m_hWnd, WS_POPUP | WS_CAPTION);
            if (owner != kPopupOwns)
            {
                DestroyWindow(popup.m_hWnd);
                popup.m_hWnd = nullptr;
                SetActiveWindow(host.m_hWnd);
            }
            if (owner == kDisabledHostOwns)
                EnableWindow(host.m_hWnd, FALSE);
            g_enables.clear();
            g_hostEnd = HostEnd();

            std::vector<DriverStep> steps;
            HHOOK hEndHook = nullptr;
            if (ending == kEndByOk)
                steps = {Click(IDOK)};
            else if (ending == kEndByHostEndDialog)
                steps = {Do([](CDialogDriver& driver) { HostEndsDialog(driver.Dialog()); })};
            else if (ending == kEndByQuit)
                steps = {Do([](CDialogDriver&) { PostQuitMessage(42); })};
            else if (ending == kEndByDestroy)
                steps = {Do([](CDialogDriver& driver) { DestroyWindow(driver.Dialog()); })};
            else
                hEndHook = SetWindowsHookExA(WH_CALLWNDPROC, EndAtInitDialog, nullptr,
                                             GetCurrentThreadId());
            SettingsCall call = Run("7,1", steps);
            if (hEndHook != nullptr)
                UnhookWindowsHookEx(hEndHook);

            EXPECT_EQ("7,1", call.Text());
            EXPECT_EQ(ending == kEndByQuit ? std::vector<int>{42} : std::vector<int>{},
                      m_quitCodes);
            EXPECT_EQ(0, CountModuleWindows()) << "windows of the module after the call";
            if (owner == kDisabledHostOwns)
            {
                // Wine's EndDialog enables the owner even when it found it disabled.
                EXPECT_FALSE(IsWindowEnabled(host.m_hWnd)) << "the host's own disabling is lost";
                continue;
            }
            EXPECT_EQ("-+", EnablesOf(host.m_hWnd)) << "the host's WM_ENABLE";
            EXPECT_TRUE(IsWindowEnabled(host.m_hWnd));
            if (owner == kPopupOwns)
            {
                EXPECT_EQ("-+", EnablesOf(popup.m_hWnd)) << "the pop-up's WM_ENABLE";
                EXPECT_TRUE(IsWindowEnabled(popup.m_hWnd));
            }
        }
    }
    UnhookWindowsHookEx(hHook);
}

enum HideBy
{
    kMinimize,   // the owner minimized and restored: Wine leaves its pop-ups shown
    kPopupsHide, // the owner's pop-ups hidden and shown again, as a minimize does on Windows
    kWindowPos,  // SetWindowPos with SWP_HIDEWINDOW, then with SWP_SHOWWINDOW
};

const char* HideName(HideBy by)
{
    switch (by)
    {
    case kMinimize:
        return "minimized and restored";
    case kPopupsHide:
        return "pop-ups hidden and shown";
    default:
        return "SetWindowPos hide and show";
    }
}

void HideOrShow(HideBy by, HWND hWndHost, HWND hWndDialog, bool bShow)
{
    const UINT kKeep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (by == kMinimize)
        ShowWindow(hWndHost, bShow ? SW_RESTORE : SW_MINIMIZE);
    else if (by == kPopupsHide)
        ShowOwnedPopups(hWndHost, bShow);
    else
        SetWindowPos(hWndDialog, nullptr, 0, 0, 0, 0,
                     kKeep | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Hidden for a reason other than EndDialog, the dialog keeps running and comes back; OK then
// returns what was typed.
TEST_F(SettingsDialog, HiddenAndShownItKeepsRunning)
{
    for (HideBy by : {kMinimize, kPopupsHide, kWindowPos})
    {
        SCOPED_TRACE(HideName(by));
        CHostWindow host(100, 100, 640, 480);
        HWND hWndHost = host.m_hWnd;
        SettingsCall call = Run("2,500", {SetText(IDC_BLOCK_SIZE, "30"),
                                          Do(
                                              [by, hWndHost](CDialogDriver& driver)
                                              {
                                                  HideOrShow(by, hWndHost, driver.Dialog(), false);
                                                  if (by != kMinimize)
                                                  {
                                                      EXPECT_FALSE(IsWindowVisible(driver.Dialog()))
                                                          << "the dialog stayed shown";
                                                  }
                                              }),
                                          Pause(300),
                                          Do(
                                              [by, hWndHost](CDialogDriver& driver)
                                              {
                                                  ASSERT_TRUE(IsWindow(driver.Dialog()))
                                                      << "the dialog is gone";
                                                  HideOrShow(by, hWndHost, driver.Dialog(), true);
                                                  EXPECT_TRUE(IsWindowVisible(driver.Dialog()))
                                                      << "the dialog did not come back";
                                              }),
                                          Click(IDOK)});
        EXPECT_EQ("30,100", call.Text());
        EXPECT_TRUE(IsWindowEnabled(hWndHost));
    }
}

} // namespace
