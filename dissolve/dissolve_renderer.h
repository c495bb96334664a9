// The Dissolve transition: the source page copied over the destination in square blocks, in
// random order, 100 blocks per batch with a paced wait after each.
#pragma once

#include "platform/windows_api.h"

// Never throws: running out of memory copies nothing and returns after releasing everything.
void RunDissolveTransition(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX,
                           INT nOffsetY, LPCSTR pszSettings);
