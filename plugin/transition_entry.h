// The exported transition entry point.
#pragma once

#include "platform/windows_api.h"

extern "C" void __cdecl kvPlg_Transition_DoPageTransition(HDC hdcDest, HDC hdcSrc, INT nWidth,
                                                          INT nHeight, INT nOffsetX, INT nOffsetY,
                                                          DWORD dwUnused,
                                                          LPSTR pszSettings) noexcept;
