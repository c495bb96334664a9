// The Dissolve transition: the source page copied over the destination in square blocks, in
// random order, 100 blocks per batch with a paced wait after each.
#pragma once

#include "platform/windows_api.h"

// Running out of memory copies nothing and returns after releasing everything.
void RunDissolveTransition(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX,
                           INT nOffsetY, LPCSTR pszSettings);

// The same transition drawing its order by removing entries from the list itself, each removal
// moving every later entry: the reference the faster order is checked and measured against.
void RunDissolveTransitionByListRemoval(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight,
                                        INT nOffsetX, INT nOffsetY, LPCSTR pszSettings);
