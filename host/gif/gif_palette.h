// The colours of one picture for a GIF: its own when it holds few enough, else as many chosen to
// stand for them.
#pragma once

#include <cstddef>
#include <cstdint>

struct GifPalette
{
    uint32_t colours[256] = {}; // 0x00RRGGBB
    int nColours = 0;
    bool bExact = false; // every colour of the picture is in the palette
};

// At most nMost colours (1 to 256) for the pixels (0x00RRGGBB; the top byte is ignored).
GifPalette ChoosePalette(const uint32_t* pPixels, size_t nPixels, int nMost);
