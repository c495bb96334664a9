// Test helper: drives a dialog from inside its modal loop, one step per tick of a thread timer.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CDialogDriver;

// A step acts on the dialog or checks it; it returns false to be tried again on the next tick.
struct DriverStep
{
    std::function<bool(CDialogDriver&)> fnRun;
    bool bHandlesMessageBox; // a message box may be open while it runs
};

struct MessageBoxSeen
{
    std::string strCaption;
    std::string strText;
    HWND hWndOwner;
    int cButtons;
    std::string strButton; // the text of the first button
    HICON hIcon;           // the icon shown, or null
};

class CDialogDriver
{
  public:
    // Waits for a visible, enabled window of the dialog class with this caption on the calling
    // thread, then runs the steps; a step still unfinished after dwDeadlineMs fails the test and
    // ends every modal loop with a quit message of code kDeadlineQuitCode. A call still running
    // kEndGraceMs after the last step fails the test too: every window it left open is named
    // and closed, and if that does not end the call, the same quit message does.
    CDialogDriver(const char* pszDialogCaption, const char* pszBoxCaption,
                  std::vector<DriverStep> steps, DWORD dwDeadlineMs = 10000);
    ~CDialogDriver();

    CDialogDriver(const CDialogDriver&) = delete;
    CDialogDriver& operator=(const CDialogDriver&) = delete;

    HWND Dialog() const
    {
        return m_hWndDialog;
    }
    HWND Item(int nId) const
    {
        return GetDlgItem(m_hWndDialog, nId);
    }
    // The open message box of this thread, or null.
    HWND FindMessageBox() const;
    MessageBoxSeen Describe(HWND hWndBox) const;

    bool Finished() const
    {
        return m_nStep == m_steps.size();
    }

    std::vector<MessageBoxSeen> m_boxes;      // every message box a step took
    std::vector<MessageBoxSeen> m_unexpected; // those that appeared with no step to take them
    static constexpr int kDeadlineQuitCode = 0x7E57;
    static constexpr DWORD kEndGraceMs = 2000;

  private:
    static void CALLBACK TimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
    void Tick();
    void TickAfterLastStep();
    bool CloseWindowsLeftOpen();
    void EndEveryLoop();

    std::string m_strDialogCaption;
    std::string m_strBoxCaption;
    std::vector<DriverStep> m_steps;
    size_t m_nStep = 0;
    DWORD m_dwStart;
    DWORD m_dwDeadlineMs;
    UINT_PTR m_idTimer;
    HWND m_hWndDialog = nullptr;
    std::vector<HWND> m_windowsBefore; // the thread's windows when the driver was made
    DWORD m_dwFinishedAt;              // when the last step was done
    bool m_bClosedLeftovers = false;
    bool m_bInTick = false;
    bool m_bTimedOut = false;
};

// Acts on a dialog of the calling thread from a thread of its own, so that nothing but what it
// sends reaches the dialog's thread, then waits for the call that runs the dialog to return.
// If the dialog does not show within dwDeadlineMs, or the call has not returned dwDeadlineMs
// after the action, it posts the calling thread the driver's deadline quit message.
class CDialogFromAnotherThread
{
  public:
    CDialogFromAnotherThread(const char* pszDialogCaption,
                             std::function<void(HWND hWndDialog)> fnAction,
                             DWORD dwDeadlineMs = CDialogDriver::kEndGraceMs);
    // Waits for the other thread.
    ~CDialogFromAnotherThread();

    CDialogFromAnotherThread(const CDialogFromAnotherThread&) = delete;
    CDialogFromAnotherThread& operator=(const CDialogFromAnotherThread&) = delete;

    // The test says so as soon as the call has returned; then the results below hold.
    void CallReturned();

    bool Acted() const
    {
        return m_bActed;
    }
    bool MissedDeadline() const
    {
        return m_bMissedDeadline;
    }

  private:
    static DWORD WINAPI ThreadProc(LPVOID pParam);
    void Run();

    std::string m_strDialogCaption;
    std::function<void(HWND)> m_fnAction;
    DWORD m_dwDeadlineMs;
    DWORD m_dwCallerThreadId;
    HANDLE m_hReturned;
    HANDLE m_hThread;
    bool m_bActed = false;
    bool m_bMissedDeadline = false;
};

// Steps.
DriverStep SetText(int nId, const std::string& strText);
DriverStep Click(int nId);          // BM_CLICK posted to the button
DriverStep Key(UINT vk);            // a key posted to the control with the focus
DriverStep KeyTo(int nId, UINT vk); // a key posted to one control
DriverStep CloseBox();              // the close box of the caption
DriverStep TakeMessageBox();        // waits for a message box, notes it, presses OK
DriverStep Pause(DWORD dwMs);       // lets the dialog run this long
DriverStep Check(std::function<void(CDialogDriver&)> fnCheck);
DriverStep Do(std::function<void(CDialogDriver&)> fnAction);

// The text of a window, for checks.
std::string WindowText(HWND hWnd);
