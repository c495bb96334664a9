// The framework's message box: owned by the active window, captioned with the application's name.
#pragma once

#include <windows.h>

// Shows pszText modally with one OK button and the exclamation icon; returns the platform's
// result once the user has closed it.
int FrameworkMessageBox(LPCSTR pszText);
