// The exported transition: reads the settings and calls the renderer, letting no exception out.
#include "plugin/transition_entry.h"

#include "dissolve/dissolve_renderer.h"
#include "plugin/transition_settings.h"

extern "C" void __cdecl kvPlg_Transition_DoPageTransition(HDC hdcDest, HDC hdcSrc, INT nWidth,
                                                          INT nHeight, INT nOffsetX, INT nOffsetY,
                                                          DWORD /*dwUnused*/, LPSTR pszSettings)
{
    try
    {
        TransitionSettings settings = ParseTransitionSettings(pszSettings);
        RunDissolveTransition(hdcDest, hdcSrc, nWidth, nHeight, nOffsetX, nOffsetY,
                              settings.nBlockSize, settings.nDelay);
    }
    catch (...)
    {
        // The host has no way to receive an exception.
    }
}
