// The framework's message box.
#include "framework/win32/message_box.h"

#include "framework/win32/win_app.h"

int FrameworkMessageBox(LPCSTR pszText)
{
    // The active window is the dialog whose exchange failed; owning the box keeps it modal to it.
    HWND hWndOwner = GetActiveWindow();
    return MessageBoxA(hWndOwner, pszText, GetFrameworkAppName(), MB_OK | MB_ICONEXCLAMATION);
}
