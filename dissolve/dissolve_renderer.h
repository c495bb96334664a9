// The Dissolve transition: the source page copied over the destination in square blocks, in
// random order, 100 blocks per batch with a paced wait after each.
#pragma once

#include "platform/windows_api.h"

// nBlockSize in pixels, 4 to 300; nDelay in milliseconds, 0 to 100: the caller brings them in
// range. Running out of memory copies nothing and returns after releasing everything.
void RunDissolveTransition(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX,
                           INT nOffsetY, INT nBlockSize, INT nDelay);
