// The exported transition: a thin call of the renderer that lets no exception out.
#include "plugin/transition_entry.h"

#include "dissolve/dissolve_renderer.h"

extern "C" void __cdecl kvPlg_Transition_DoPageTransition(HDC hdcDest, HDC hdcSrc, INT nWidth,
                                                          INT nHeight, INT nOffsetX, INT nOffsetY,
                                                          DWORD /*dwUnused*/,
                                                          LPSTR pszSettings) noexcept
{
    try
    {
        RunDissolveTransition(hdcDest, hdcSrc, nWidth, nHeight, nOffsetX, nOffsetY, pszSettings);
    }
    catch (...)
    {
        // The host has no way to receive an exception.
    }
}
