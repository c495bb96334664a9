// Stand-in for the platform's text functions.
#include "platform/windows_api.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int lstrlenA(LPCSTR lpString)
{
    if (lpString == nullptr)
        return 0;
    return static_cast<int>(std::strlen(lpString));
}

LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2)
{
    return std::strcpy(lpString1, lpString2);
}

// The platform's formatter writes at most 1024 bytes, the NUL included.
int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...)
{
    const size_t cchMax = 1024;
    va_list args;
    va_start(args, lpFmt);
    int cch = std::vsnprintf(lpOut, cchMax, lpFmt, args);
    va_end(args);
    if (cch < 0)
    {
        lpOut[0] = '\0';
        return 0;
    }
    return cch < static_cast<int>(cchMax) ? cch : static_cast<int>(cchMax) - 1;
}
