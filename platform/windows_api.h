// The one seam between the portable core and the platform: the real Win32 headers on Windows,
// otherwise the few declarations the core uses, implemented by the stand-in in platform/sim/.
#pragma once

#ifdef _WIN32

#include <windows.h>

#else

#include <cstdint>

// Basic types, with the sizes the 32-bit platform gives them.
typedef int32_t BOOL;
typedef int32_t INT;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;

#define TRUE 1
#define FALSE 0

// Text functions.
int lstrlenA(LPCSTR lpString);
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);

#endif
