// Pictures resampled to another size with a windowed-sinc filter.
#pragma once

#include <cstdint>

// Each target pixel weighs the source pixels near its middle by a Lanczos kernel of three lobes,
// widened by the shrink factor when the target is smaller, so that detail finer than the target
// can show is filtered out rather than aliased, and a gradient keeps its slope. Pixels
// 0x00RRGGBB, rows top down, primaries apart; sizes of 1 or more.
void ScalePixels(const uint32_t* pSource, int nSourceWidth, int nSourceHeight, uint32_t* pTarget,
                 int nTargetWidth, int nTargetHeight);
