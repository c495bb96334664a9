// kvPlg_Transition_GetSettings in the built Dissolve.tns ended by the host or the platform rather
// than by the user: every ending returns the call, with no window of the module left and the
// host's windows given back.
#include "resources/resource.h"
#include "tests/windows/settings_dialog_fixture.h"
#include "tests/windows/support/import_patch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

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
    DestroyTarget target; // the window destroyed half a second in
};

// name, pop-up owner, message up, window destroyed
const DestroyCase kDestroyCases[] = {
    {"the host closes its window", false, false, kDestroyHost},
    {"the host closes its window under a message", false, true, kDestroyHost},
    {"the owning pop-up closes; the host stays", true, false, kDestroyPopup},
    {"the host closes its window and its owning pop-up with it", true, false, kDestroyHost},
    {"the dialog is destroyed directly", false, false, kDestroyDialog},
    {"the dialog is destroyed under a message", false, true, kDestroyDialog},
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
        EXPECT_FALSE(g_enableCalls.empty()) << "no EnableWindow call seen: the recorder is not in";
        for (const EnableCall& call : g_enableCalls)
        {
            EXPECT_TRUE(call.bWindowExisted) << "EnableWindow(" << call.hWnd << ", " << call.bEnable
                                             << ") named a window that no longer exists";
        }
    }

    // Nothing of those dialogs is left to disturb the next call.
    CHostWindow host(100, 100, 640, 480);
    SettingsCall call = Run("2,500", {SetText(IDC_BLOCK_SIZE, "30"), Click(IDOK)});
    EXPECT_EQ(100, call.nResult);
    EXPECT_EQ("30,100", call.Text());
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

enum HideBy
{
    kMinimize,   // the owner minimized and restored: Wine leaves its pop-ups shown
    kPopupsHide, // the owner's pop-ups hidden and shown again, as a minimize does on Windows
};

// Hidden by the platform for a reason other than EndDialog, the dialog keeps running and comes
// back with its owner; OK then returns what was typed.
TEST_F(SettingsDialog, HiddenWithItsOwnerItKeepsRunning)
{
    for (HideBy by : {kMinimize, kPopupsHide})
    {
        SCOPED_TRACE(by == kMinimize ? "minimized and restored" : "pop-ups hidden and shown");
        CHostWindow host(100, 100, 640, 480);
        HWND hWndHost = host.m_hWnd;
        SettingsCall call = Run("2,500", {SetText(IDC_BLOCK_SIZE, "30"),
                                          Do(
                                              [by, hWndHost](CDialogDriver& driver)
                                              {
                                                  if (by == kMinimize)
                                                      ShowWindow(hWndHost, SW_MINIMIZE);
                                                  else
                                                      ShowOwnedPopups(hWndHost, FALSE);
                                                  if (by == kPopupsHide)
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
                                                  if (by == kMinimize)
                                                      ShowWindow(hWndHost, SW_RESTORE);
                                                  else
                                                      ShowOwnedPopups(hWndHost, TRUE);
                                                  EXPECT_TRUE(IsWindowVisible(driver.Dialog()))
                                                      << "the dialog did not come back";
                                              }),
                                          Click(IDOK)});
        EXPECT_EQ("30,100", call.Text());
        EXPECT_TRUE(IsWindowEnabled(hWndHost));
    }
}

} // namespace
