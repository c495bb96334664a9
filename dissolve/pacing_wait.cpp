// The wait after every batch of blocks.
#include "dissolve/pacing_wait.h"

#include "dissolve/abort_flag.h"

namespace
{

// Input that must not reach the host while a transition runs.
bool IsSwallowed(UINT message)
{
    switch (message)
    {
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_KEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool IsAbortRequest(const MSG& msg)
{
    return msg.message == WM_LBUTTONDOWN || (msg.message == WM_KEYDOWN && msg.wParam == VK_SPACE);
}

} // namespace

bool WaitAndPumpMessages(DWORD dwDelay)
{
    if (dwDelay == 0)
        return true;

    MSG msg = {};
    DWORD dwStart = GetTickCount();
    for (;;)
    {
        // One clock check per message, so a flood of messages cannot stretch the wait.
        DWORD dwNow = GetTickCount();
        if (dwNow < dwStart || dwNow - dwStart > dwDelay)
            break;
        // Looked at and taken in one call: a host's hook that drops input as it is taken must not
        // leave the wait blocked in a second call until the next message comes.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            Sleep(1);
            continue;
        }
        if (msg.message == WM_QUIT)
        {
            // The host's own loop must still see the quit request.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (IsSwallowed(msg.message))
        {
            if (IsAbortRequest(msg))
                CutTransitionsShort();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}
