// A picture's pixels as indices into its palette.
#pragma once

#include "host/gif/gif_palette.h"

#include <cstdint>

// Rows top down, pixels 0x00RRGGBB (the top byte is ignored). With an exact palette each pixel
// takes its own colour's index; otherwise the nearest colour's, each pixel's error spread over
// the pixels not yet indexed (Floyd and Steinberg's weights, rows taken in alternate
// directions), so that areas keep their colour on average and gradients do not band.
void IndexPixels(const uint32_t* pPixels, int nWidth, int nHeight, const GifPalette& palette,
                 uint8_t* pIndices);
