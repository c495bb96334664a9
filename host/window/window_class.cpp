// The host's window classes, registered once per process whichever window asks first.
#include "host/window/window_class.h"

DWORD RegisterHostWindowClass(const wchar_t* pszClassName, WNDPROC pfnWindowProc, HCURSOR hCursor,
                              HBRUSH hbrBackground)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = pfnWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = pszClassName;
    if (RegisterClassW(&wc) != 0)
        return ERROR_SUCCESS;
    DWORD dwError = GetLastError();
    return dwError == ERROR_CLASS_ALREADY_EXISTS ? ERROR_SUCCESS : dwError;
}
