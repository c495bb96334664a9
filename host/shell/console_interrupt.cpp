// The console's interrupt, turned into what the host's own loops and the plug-in's wait act on.
#include "host/shell/console_interrupt.h"

#include <windows.h>

namespace
{

volatile LONG g_lInterrupted = 0;
DWORD g_dwWatchedThread = 0;

// The system calls this on a thread of its own.
BOOL WINAPI OnConsoleControl(DWORD dwEvent)
{
    if (dwEvent != CTRL_C_EVENT && dwEvent != CTRL_BREAK_EVENT)
        return FALSE;
    if (InterlockedExchange(&g_lInterrupted, 1) == 0)
    {
        // The plug-in's wait takes the space bar from the thread's queue and starts no further
        // batch; the quit, which the wait passes on, then ends a window's or a dialog's loop.
        PostThreadMessageW(g_dwWatchedThread, WM_KEYDOWN, VK_SPACE, 0);
        PostThreadMessageW(g_dwWatchedThread, WM_QUIT, 0, 0);
    }
    return TRUE;
}

} // namespace

void WatchForInterrupt()
{
    g_dwWatchedThread = GetCurrentThreadId();
    // A thread has a message queue once it asks for a message; a post to one without fails.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    // Should the handler not be set, an interrupt ends the process as the system's default does.
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool WasInterrupted()
{
    return InterlockedCompareExchange(&g_lInterrupted, 0, 0) != 0;
}
