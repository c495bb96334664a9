// The window classes of the test and benchmark programs, registered once per process.
#pragma once

#include <windows.h>

// Registers the class of this name for the program's own instance, or finds it registered
// already: ERROR_SUCCESS then, otherwise the error that refused it.
DWORD RegisterProgramWindowClass(const char* pszClassName, WNDPROC pfnWndProc,
                                 HBRUSH hbrBackground = nullptr);
