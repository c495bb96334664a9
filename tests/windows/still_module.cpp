// A plug-in module whose transition leaves the destination unchanged, or copies one block only,
// for the preview host's final check.
#include <windows.h>

namespace
{

// pnSize carries the offered size in and, on refusal, the needed length out. Neither counts the
// terminator: "Test" asked with 0 gives -1 and 4, and a second call offering 4 succeeds but writes
// five bytes, so the buffer must hold one more than the size stated.
int CopyText(const char* pszText, char* pszBuffer, int* pnSize)
{
    const int nLength = lstrlenA(pszText);
    if (*pnSize < nLength)
    {
        *pnSize = nLength;
        return -1;
    }
    lstrcpyA(pszBuffer, pszText);
    return nLength;
}

} // namespace

extern "C" int __cdecl kvPlg_GetAuthorInfo(char* pszBuffer, int* pnSize)
{
    return CopyText("Test", pszBuffer, pnSize);
}

extern "C" int __cdecl kvPlg_GetPluginName(char* pszBuffer, int* pnSize)
{
    return CopyText("Still", pszBuffer, pnSize);
}

extern "C" int __cdecl kvPlg_GetPluginVersion(char* pszBuffer, int* pnSize)
{
    return CopyText("0.1", pszBuffer, pnSize);
}

extern "C" bool __cdecl kvPlg_ShowHelpForPlugin()
{
    return false;
}

extern "C" void __cdecl kvPlg_Transition_DoPageTransition(HDC hdcDest, HDC hdcSource, int, int,
                                                          int nX, int nY, DWORD, char*)
{
#ifdef STILL_MODULE_ONE_BLOCK
    // Source and destination use the same coordinates, and the area's size is ignored, so exactly
    // one 8x8 block at the offset changes.
    BitBlt(hdcDest, nX, nY, 8, 8, hdcSource, nX, nY, SRCCOPY);
#else
    (void)hdcDest;
    (void)hdcSource;
    (void)nX;
    (void)nY;
#endif
}

extern "C" int __cdecl kvPlg_Transition_GetSettings(char* pszSettings, DWORD, char* pszBuffer,
                                                    int* pnSize)
{
    // Hands the settings back as they came, under the same size negotiation as the other texts.
    return CopyText(pszSettings, pszBuffer, pnSize);
}
