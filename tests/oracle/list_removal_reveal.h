// The reference reveal for the differential test and the benchmarks: the transition as a list
// from which every drawn entry is removed, each removal moving every later entry down.
#pragma once

#include "platform/windows_api.h"

// The renderer's contract: nBlockSize 4 to 300, nDelay 0 to 100, and the page with its offset
// within 32-bit coordinates. Copies what the transition would, call for call, in the same order.
void RunListRemovalReveal(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX,
                          INT nOffsetY, INT nBlockSize, INT nDelay);
