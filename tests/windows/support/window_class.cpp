// The window classes of the test and benchmark programs, registered once per process.
#include "tests/windows/support/window_class.h"

DWORD RegisterProgramWindowClass(const char* pszClassName, WNDPROC pfnWndProc, HBRUSH hbrBackground)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = pfnWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = pszClassName;
    if (RegisterClassA(&wc) != 0)
        return ERROR_SUCCESS;
    DWORD dwError = GetLastError();
    // Each test case sets its window up again; the first one registered the class.
    return dwError == ERROR_CLASS_ALREADY_EXISTS ? ERROR_SUCCESS : dwError;
}
