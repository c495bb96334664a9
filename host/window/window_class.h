// The host's window classes, registered once per process whichever window asks first.
#pragma once

#include <windows.h>

// Registers the class of this name for the host's own instance, or finds it registered already:
// ERROR_SUCCESS then, otherwise the error that refused it.
DWORD RegisterHostWindowClass(const wchar_t* pszClassName, WNDPROC pfnWindowProc,
                              HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr);
