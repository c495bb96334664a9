// Derives the application's name from the module's path.
#include "framework/app_name.h"

namespace
{

bool IsPathSeparator(char ch)
{
    return ch == '\\' || ch == '/' || ch == ':';
}

} // namespace

int AppNameFromModulePath(LPCSTR pszModulePath, LPSTR pszName, int cchName)
{
    if (pszName == nullptr || cchName <= 0)
        return 0;
    if (pszModulePath == nullptr)
        pszModulePath = "";

    LPCSTR pszFile = pszModulePath;
    for (LPCSTR p = pszModulePath; *p != '\0'; ++p)
    {
        if (IsPathSeparator(*p))
            pszFile = p + 1;
    }

    // A dot in a folder's name is no extension; only the file name's own last dot counts.
    LPCSTR pszEnd = nullptr;
    for (LPCSTR p = pszFile; *p != '\0'; ++p)
    {
        if (*p == '.')
            pszEnd = p;
    }
    if (pszEnd == nullptr)
        pszEnd = pszFile + lstrlenA(pszFile);

    int cch = 0;
    while (pszFile + cch < pszEnd && cch < cchName - 1)
    {
        pszName[cch] = pszFile[cch];
        ++cch;
    }
    pszName[cch] = '\0';
    return cch;
}
