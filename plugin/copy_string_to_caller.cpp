// The size negotiation by which a text reaches the host's buffer.
#include "plugin/copy_string_to_caller.h"

int NegotiateCallerSize(LPCSTR pszText, int* pnSize)
{
    const int cchText = lstrlenA(pszText);
    if (*pnSize < cchText)
    {
        *pnSize = cchText;
        return -1;
    }
    return cchText;
}

int CopyStringToCaller(LPCSTR pszText, LPSTR pszBuffer, int* pnSize)
{
    const int cchText = NegotiateCallerSize(pszText, pnSize);
    if (cchText < 0)
        return -1;
    const int cbStated = *pnSize;
    for (int i = 0; i < cbStated; ++i)
        pszBuffer[i] = '\0';
    lstrcpyA(pszBuffer, pszText);
    return cchText;
}

int CopySettingsToCaller(LPCSTR pszText, LPSTR pszBuffer, int* pnSize)
{
    if (NegotiateCallerSize(pszText, pnSize) < 0)
        return -1;
    lstrcpyA(pszBuffer, pszText);
    return *pnSize;
}
