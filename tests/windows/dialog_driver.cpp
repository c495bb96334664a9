// Test helper: drives a dialog from inside its modal loop, one step per tick of a thread timer.
#include "tests/windows/dialog_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace
{

// Each tick runs at most one step. WM_TIMER comes only when the queue holds nothing else, so what
// a step posts is normally handled before the next step runs.
const UINT kTickMs = 15;

// Thread timers carry no pointer of their own; nested drivers each have their own timer.
std::map<UINT_PTR, CDialogDriver*>& Drivers()
{
    static std::map<UINT_PTR, CDialogDriver*> drivers;
    return drivers;
}

std::string ClassName(HWND hWnd)
{
    char szClass[64] = "";
    GetClassNameA(hWnd, szClass, sizeof(szClass));
    return szClass;
}

// Carries the search terms in and the result out through the enumeration's LPARAM; the caption is
// borrowed and must outlive the call.
struct FindDialog
{
    const std::string* pstrCaption;
    bool bVisibleOnly;
    HWND hWndFound;
};

BOOL CALLBACK FindDialogProc(HWND hWnd, LPARAM lParam)
{
    FindDialog* pFind = reinterpret_cast<FindDialog*>(lParam);
    // Dialogs and message boxes share the class #32770, so the exact caption is all that tells
    // them apart. A test needs different captions for the two.
    if (ClassName(hWnd) != "#32770" || WindowText(hWnd) != *pFind->pstrCaption)
        return TRUE;
    // A dialog disabled by a modal box above it does not match here.
    if (pFind->bVisibleOnly && (!IsWindowVisible(hWnd) || !IsWindowEnabled(hWnd)))
        return TRUE;
    pFind->hWndFound = hWnd;
    return FALSE;
}

HWND FindThreadDialog(const std::string& strCaption, bool bVisibleOnly,
                      DWORD dwThreadId = GetCurrentThreadId())
{
    FindDialog find = {&strCaption, bVisibleOnly, nullptr};
    EnumThreadWindows(dwThreadId, FindDialogProc, reinterpret_cast<LPARAM>(&find));
    return find.hWndFound;
}

BOOL CALLBACK CollectWindowProc(HWND hWnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

// A snapshot of the thread's top-level windows; child controls are not in it.
std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindowProc, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

struct BoxContents
{
    std::string strText;
    int cButtons;
    std::string strButton;
    HICON hIcon;
};

// Sorts the children of a message box by class and always goes on to the next. For a box with OK
// and then Cancel, cButtons ends at 2 and strButton holds the text of OK.
BOOL CALLBACK BoxChildProc(HWND hWnd, LPARAM lParam)
{
    BoxContents* pContents = reinterpret_cast<BoxContents*>(lParam);
    const std::string strClass = ClassName(hWnd);
    const std::string strText = WindowText(hWnd);
    if (_stricmp(strClass.c_str(), "Button") == 0 && IsWindowVisible(hWnd))
    {
        if (pContents->cButtons++ == 0)
            pContents->strButton = strText;
    }
    else if (_stricmp(strClass.c_str(), "Static") == 0 &&
             (GetWindowLongA(hWnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
    {
        pContents->hIcon = reinterpret_cast<HICON>(SendMessageA(hWnd, STM_GETICON, 0, 0));
    }
    else if (_stricmp(strClass.c_str(), "Static") == 0 && !strText.empty())
    {
        pContents->strText = strText;
    }
    return TRUE;
}

} // namespace

// Text beyond 511 characters is cut. For a window of another thread in this process the text is
// fetched with a sent message, so that thread must be answering messages.
std::string WindowText(HWND hWnd)
{
    char szText[512] = "";
    GetWindowTextA(hWnd, szText, sizeof(szText));
    return szText;
}

// Must be made on the thread that will run the dialog, before the modal call, because the timer
// ticks only while that thread dispatches messages. m_dwFinishedAt starts at m_dwStart so that an
// empty list of steps still has a start for its grace period.
CDialogDriver::CDialogDriver(const char* pszDialogCaption, const char* pszBoxCaption,
                             std::vector<DriverStep> steps, DWORD dwDeadlineMs)
    : m_strDialogCaption(pszDialogCaption), m_strBoxCaption(pszBoxCaption),
      m_steps(std::move(steps)), m_dwStart(GetTickCount()), m_dwDeadlineMs(dwDeadlineMs),
      m_idTimer(SetTimer(nullptr, 0, kTickMs, TimerProc)), m_windowsBefore(ThreadWindows()),
      m_dwFinishedAt(m_dwStart)
{
    if (m_idTimer != 0)
        Drivers()[m_idTimer] = this;
    else
        ADD_FAILURE() << "SetTimer failed, error " << GetLastError();
}

CDialogDriver::~CDialogDriver()
{
    if (m_idTimer == 0)
        return;
    KillTimer(nullptr, m_idTimer);
    // A tick already queued finds no driver and does nothing.
    Drivers().erase(m_idTimer);
}

void CALLBACK CDialogDriver::TimerProc(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    auto it = Drivers().find(idEvent);
    if (it != Drivers().end())
        it->second->Tick();
}

// Also finds a box that is not visible yet, which already holds back the steps that do not handle
// one; TakeMessageBox checks visibility itself.
HWND CDialogDriver::FindMessageBox() const
{
    return FindThreadDialog(m_strBoxCaption, false);
}

MessageBoxSeen CDialogDriver::Describe(HWND hWndBox) const
{
    BoxContents contents = {"", 0, "", nullptr};
    EnumChildWindows(hWndBox, BoxChildProc, reinterpret_cast<LPARAM>(&contents));
    return {WindowText(hWndBox), contents.strText,   GetWindow(hWndBox, GW_OWNER),
            contents.cButtons,   contents.strButton, contents.hIcon};
}

void CDialogDriver::Tick()
{
    // A step that runs a modal loop of its own (a nested call) must not be re-entered.
    if (m_bInTick || m_bTimedOut)
        return;
    if (Finished())
    {
        TickAfterLastStep();
        return;
    }
    // From here on, each way out must clear the flag, or no later tick would do anything.
    m_bInTick = true;

    // The deadline covers all the steps together, counted from construction. Unsigned subtraction
    // stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    if (GetTickCount() - m_dwStart > m_dwDeadlineMs)
    {
        ADD_FAILURE() << "step " << m_nStep << " of " << m_steps.size() << " still waiting after "
                      << m_dwDeadlineMs << " ms";
        EndEveryLoop();
        m_bInTick = false;
        return;
    }

    // The handle is kept while its window exists, even when a message box disables it. Once the
    // window is gone, a new dialog with the same caption can take its place for the remaining
    // steps.
    if (m_hWndDialog == nullptr || !IsWindow(m_hWndDialog))
        m_hWndDialog = FindThreadDialog(m_strDialogCaption, true);
    if (m_hWndDialog != nullptr)
    {
        const DriverStep& step = m_steps[m_nStep];
        HWND hWndBox = FindMessageBox();
        if (hWndBox != nullptr && !step.bHandlesMessageBox)
        {
            // The step is not run or counted on this tick; it is tried again on the next one.
            m_unexpected.push_back(Describe(hWndBox));
            PostMessageA(hWndBox, WM_COMMAND, IDOK, 0);
        }
        else if (step.fnRun(*this) && ++m_nStep == m_steps.size())
        {
            // The index moves on only when fnRun returned true. With 3 steps, the third success
            // makes it 3, Finished() holds and the grace period starts here.
            m_dwFinishedAt = GetTickCount();
        }
    }
    m_bInTick = false;
}

// The driver ticks only while the call it drives still runs a loop on this thread: once the
// steps are done, that loop should end at once, and whatever keeps it going (a message box the
// steps did not expect, a dialog that does not close) makes the case fail rather than hang.
void CDialogDriver::TickAfterLastStep()
{
    // Two stages, both counted from the last step: past 2000 ms the leftover windows are closed,
    // and past 4000 ms the loops are ended.
    if (GetTickCount() - m_dwFinishedAt <= kEndGraceMs * (m_bClosedLeftovers ? 2 : 1))
        return;
    if (m_bClosedLeftovers)
    {
        ADD_FAILURE() << "the call did not return after the windows left open were closed";
        EndEveryLoop();
        return;
    }
    // Set first, so the windows are named and closed only once and the next check uses the doubled
    // limit.
    m_bClosedLeftovers = true;
    if (!CloseWindowsLeftOpen())
    {
        ADD_FAILURE() << "the call did not return " << kEndGraceMs
                      << " ms after the last step, with no window of its own open";
        EndEveryLoop();
    }
}

// Names and closes the visible windows of the thread that were not there when the driver was
// made; false when there are none.
bool CDialogDriver::CloseWindowsLeftOpen()
{
    bool bAnyOpen = false;
    for (HWND hWnd : ThreadWindows())
    {
        // Windows that were there before the driver, such as an owner the test made, belong to the
        // test and are left alone.
        if (!IsWindowVisible(hWnd) || std::find(m_windowsBefore.begin(), m_windowsBefore.end(),
                                                hWnd) != m_windowsBefore.end())
            continue;
        bAnyOpen = true;
        const std::string strCaption = WindowText(hWnd);
        const bool bBox = strCaption == m_strBoxCaption;
        ADD_FAILURE() << "window \"" << strCaption << "\" still open " << kEndGraceMs
                      << " ms after the last step"
                      << (bBox ? ", saying \"" + Describe(hWnd).strText + "\"" : "");
        // A message box ends on its OK button; anything else is asked to close.
        if (bBox)
            PostMessageA(hWnd, WM_COMMAND, IDOK, 0);
        else
            PostMessageA(hWnd, WM_CLOSE, 0, 0);
    }
    return bAnyOpen;
}

// Nothing clears the flag, so the driver does no more work after this; the quit code lets the test
// tell this end from a normal one.
void CDialogDriver::EndEveryLoop()
{
    m_bTimedOut = true;
    PostQuitMessage(kDeadlineQuitCode);
}

// The thread starts during member initialization and waits on m_hReturned at once, so the event
// must stay declared before m_hThread. It is a manual-reset event: once set, it stays set for
// every later wait.
CDialogFromAnotherThread::CDialogFromAnotherThread(const char* pszDialogCaption,
                                                   std::function<void(HWND)> fnAction,
                                                   DWORD dwDeadlineMs)
    : m_strDialogCaption(pszDialogCaption), m_fnAction(std::move(fnAction)),
      m_dwDeadlineMs(dwDeadlineMs), m_dwCallerThreadId(GetCurrentThreadId()),
      m_hReturned(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_hThread(CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr))
{
    if (m_hReturned == nullptr || m_hThread == nullptr)
        ADD_FAILURE() << "the other thread did not start, error " << GetLastError();
}

// Calls CallReturned again for a test that left early; the thread uses this object and must have
// ended before the members go.
CDialogFromAnotherThread::~CDialogFromAnotherThread()
{
    CallReturned();
    if (m_hThread != nullptr)
        CloseHandle(m_hThread);
    if (m_hReturned != nullptr)
        CloseHandle(m_hReturned);
}

// The other thread may be sending this one a message (reading a window's text) as it is told;
// those are answered while it is waited for, and nothing posted is taken.
void CDialogFromAnotherThread::CallReturned()
{
    // Set before the wait below, otherwise Run would sit out its own deadline first.
    if (m_hReturned != nullptr)
        SetEvent(m_hReturned);
    if (m_hThread == nullptr)
        return;
    while (MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1)
    {
        MSG msg;
        // The sent messages are delivered inside this call, so msg is not looked at.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

DWORD WINAPI CDialogFromAnotherThread::ThreadProc(LPVOID pParam)
{
    static_cast<CDialogFromAnotherThread*>(pParam)->Run();
    return 0;
}

// Polls rather than hooks: a hook or a timer on the calling thread would be something else
// reaching it.
void CDialogFromAnotherThread::Run()
{
    const DWORD dwStart = GetTickCount();
    HWND hWndDialog = nullptr;
    while (hWndDialog == nullptr && GetTickCount() - dwStart < m_dwDeadlineMs)
    {
        // Serves as the polling interval too. If the call returns before the dialog is seen, both
        // Acted() and MissedDeadline() stay false.
        if (WaitForSingleObject(m_hReturned, 10) == WAIT_OBJECT_0)
            return;
        hWndDialog = FindThreadDialog(m_strDialogCaption, true, m_dwCallerThreadId);
    }
    if (hWndDialog != nullptr)
    {
        m_fnAction(hWndDialog);
        m_bActed = true;
        // A fresh deadline starts after the action, so with the default of 2000 ms the two waits
        // can add up to about 4 seconds.
        if (WaitForSingleObject(m_hReturned, m_dwDeadlineMs) == WAIT_OBJECT_0)
            return;
    }
    // Reached when no dialog showed, with Acted() false, or when the call did not return after the
    // action, with Acted() true.
    m_bMissedDeadline = true;
    // PostQuitMessage would reach only this thread's own queue, so the quit message is posted to
    // the caller's.
    PostThreadMessageA(m_dwCallerThreadId, WM_QUIT, CDialogDriver::kDeadlineQuitCode, 0);
}

DriverStep SetText(int nId, const std::string& strText)
{
    return {[nId, strText](CDialogDriver& driver)
            {
                SetWindowTextA(driver.Item(nId), strText.c_str());
                return true;
            },
            false};
}

// Posted rather than sent: a click that opens a message box would otherwise keep the step inside
// Tick, and no later step could run to take the box.
DriverStep Click(int nId)
{
    return {[nId](CDialogDriver& driver)
            {
                PostMessageA(driver.Item(nId), BM_CLICK, 0, 0);
                return true;
            },
            false};
}

// The focus is read when the step runs, not when it is made. The lParam of 1 is a repeat count;
// 0xC0000001 adds the two top bits that mark a key that was down and is now released.
DriverStep Key(UINT vk)
{
    return {[vk](CDialogDriver&)
            {
                PostMessageA(GetFocus(), WM_KEYDOWN, vk, 1);
                PostMessageA(GetFocus(), WM_KEYUP, vk, 0xC0000001);
                return true;
            },
            false};
}

DriverStep KeyTo(int nId, UINT vk)
{
    return {[nId, vk](CDialogDriver& driver)
            {
                PostMessageA(driver.Item(nId), WM_KEYDOWN, vk, 1);
                PostMessageA(driver.Item(nId), WM_KEYUP, vk, 0xC0000001);
                return true;
            },
            false};
}

DriverStep CloseBox()
{
    return {[](CDialogDriver& driver)
            {
                PostMessageA(driver.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
                return true;
            },
            false};
}

DriverStep TakeMessageBox()
{
    return {[](CDialogDriver& driver)
            {
                HWND hWndBox = driver.FindMessageBox();
                if (hWndBox == nullptr || !IsWindowVisible(hWndBox))
                    return false;
                // Described before OK is posted, while the box still exists.
                driver.m_boxes.push_back(driver.Describe(hWndBox));
                PostMessageA(hWndBox, WM_COMMAND, IDOK, 0);
                return true;
            },
            true};
}

DriverStep Pause(DWORD dwMs)
{
    // Shared because the step is copied and its lambda cannot change a captured value. The time
    // counts from the step's first run, so Pause(100) holds back the following steps for at least
    // 100 ms from then.
    std::shared_ptr<DWORD> pdwStart = std::make_shared<DWORD>(0);
    return {[pdwStart, dwMs](CDialogDriver&)
            {
                if (*pdwStart == 0)
                    *pdwStart = GetTickCount();
                return GetTickCount() - *pdwStart >= dwMs;
            },
            false};
}

DriverStep Check(std::function<void(CDialogDriver&)> fnCheck)
{
    return {[fnCheck](CDialogDriver& driver)
            {
                fnCheck(driver);
                return true;
            },
            false};
}

DriverStep Do(std::function<void(CDialogDriver&)> fnAction)
{
    return Check(std::move(fnAction));
}
