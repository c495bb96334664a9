// Stand-in for the message queue: one queue per thread, messages that show up at a set tick, a
// quit request kept apart, and windows whose procedure a dispatch calls.
#include "platform/sim/sim_control.h"
#include "platform/sim/sim_log.h"

#include <deque>

struct SimWindow
{
    WNDPROC pfnWndProc;
};

namespace
{

struct QueuedMessage
{
    DWORD dwPostedAt; // tick when posted
    DWORD dwDelay;    // visible once the counter is this far past dwPostedAt
    MSG msg;
};

struct ThreadQueue
{
    std::deque<QueuedMessage> messages;
    bool bQuit = false;
    int nExitCode = 0;
};

thread_local ThreadQueue t_queue;

DWORD CurrentTick()
{
    return sim::ReadTickCount();
}

bool IsVisible(const QueuedMessage& queued, DWORD dwNow)
{
    return dwNow - queued.dwPostedAt >= queued.dwDelay;
}

bool Matches(const MSG& msg, HWND hWnd, UINT wMin, UINT wMax)
{
    if (hWnd != nullptr && msg.hwnd != hWnd)
        return false;
    if (wMin == 0 && wMax == 0)
        return true;
    return msg.message >= wMin && msg.message <= wMax;
}

// The first visible message that passes the filter, in the order of posting.
std::deque<QueuedMessage>::iterator FindMessage(HWND hWnd, UINT wMin, UINT wMax)
{
    DWORD dwNow = CurrentTick();
    for (auto it = t_queue.messages.begin(); it != t_queue.messages.end(); ++it)
    {
        if (IsVisible(*it, dwNow) && Matches(it->msg, hWnd, wMin, wMax))
            return it;
    }
    return t_queue.messages.end();
}

MSG QuitMessage()
{
    MSG msg = {};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(t_queue.nExitCode);
    return msg;
}

void LogMessageCall(sim::CallKind kind, UINT message, DWORD dwValue)
{
    if (!sim::IsLogEnabled())
        return;
    sim::Call call = {};
    call.kind = kind;
    call.message = message;
    call.dwValue = dwValue;
    sim::LogCall(call);
}

} // namespace

namespace sim
{

HWND CreateTestWindow(WNDPROC pfnWndProc)
{
    return new SimWindow{pfnWndProc};
}

void DestroyTestWindow(HWND hwnd)
{
    delete hwnd;
}

void PostMessageAtTick(DWORD dwTick, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD dwNow = CurrentTick();
    QueuedMessage queued = {};
    queued.dwPostedAt = dwNow;
    queued.dwDelay = dwTick - dwNow;
    queued.msg.hwnd = hwnd;
    queued.msg.message = message;
    queued.msg.wParam = wParam;
    queued.msg.lParam = lParam;
    queued.msg.time = dwTick;
    t_queue.messages.push_back(queued);
}

size_t CountQueuedMessages()
{
    return t_queue.messages.size();
}

bool GetPendingQuit(int* pnExitCode)
{
    if (t_queue.bQuit && pnExitCode != nullptr)
        *pnExitCode = t_queue.nExitCode;
    return t_queue.bQuit;
}

void ResetQueue()
{
    t_queue = ThreadQueue();
}

} // namespace sim

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    sim::PostMessageAtTick(CurrentTick(), hWnd, Msg, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    t_queue.bQuit = true;
    t_queue.nExitCode = nExitCode;
}

// The quit request shows only once no posted message is waiting.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    auto it = FindMessage(hWnd, wMsgFilterMin, wMsgFilterMax);
    if (it != t_queue.messages.end())
    {
        *lpMsg = it->msg;
        if (wRemoveMsg & PM_REMOVE)
            t_queue.messages.erase(it);
        LogMessageCall(sim::CallKind::PeekMessage, lpMsg->message, wRemoveMsg);
        return TRUE;
    }
    if (t_queue.bQuit)
    {
        *lpMsg = QuitMessage();
        if (wRemoveMsg & PM_REMOVE)
            t_queue.bQuit = false;
        LogMessageCall(sim::CallKind::PeekMessage, WM_QUIT, wRemoveMsg);
        return TRUE;
    }
    LogMessageCall(sim::CallKind::PeekMessage, 0, wRemoveMsg);
    return FALSE;
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    LogMessageCall(sim::CallKind::TranslateMessage, lpMsg->message, 0);
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    LogMessageCall(sim::CallKind::DispatchMessage, lpMsg->message, 0);
    if (lpMsg->hwnd == nullptr || lpMsg->hwnd->pfnWndProc == nullptr)
        return 0;
    return lpMsg->hwnd->pfnWndProc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
