// The exported transition: reads the settings and calls the renderer.
#include "plugin/transition_entry.h"

#include "dissolve/dissolve_renderer.h"
#include "plugin/transition_settings.h"

// The module is built without exceptions: running out of memory comes back as a return value.
extern "C" void __cdecl kvPlg_Transition_DoPageTransition(HDC hdcDest, HDC hdcSrc, INT nWidth,
                                                          INT nHeight, INT nOffsetX, INT nOffsetY,
                                                          DWORD /*dwUnused*/,
                                                          LPSTR pszSettings) noexcept
{
    TransitionSettings settings = ParseTransitionSettings(pszSettings);
    RunDissolveTransition(hdcDest, hdcSrc, nWidth, nHeight, nOffsetX, nOffsetY, settings.nBlockSize,
                          settings.nDelay);
}
