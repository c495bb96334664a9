// The size negotiation by which a text reaches the host's buffer.
#include "plugin/copy_string_to_caller.h"

int CopyStringToCaller(LPCSTR pszText, LPSTR pszBuffer, int* pnSize)
{
    const int cchText = lstrlenA(pszText);
    const int cbStated = *pnSize;
    if (cbStated < cchText)
    {
        *pnSize = cchText;
        return -1;
    }
    for (int i = 0; i < cbStated; ++i)
        pszBuffer[i] = '\0';
    lstrcpyA(pszBuffer, pszText);
    return cchText;
}
