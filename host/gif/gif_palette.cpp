// A picture's palette: its own colours when few, else a quantized set.
#include "host/gif/gif_palette.h"

#include "host/gif/gif_colour_set.h"
#include "host/gif/gif_quantizer.h"

GifPalette ChoosePalette(const uint32_t* pPixels, size_t nPixels, int nMost)
{
    nMost = nMost < 1 ? 1 : (nMost > 256 ? 256 : nMost);
    GifPalette palette;
    CGifColourSet set;
    uint32_t uLast = 0;
    bool bFits = true;
    for (size_t i = 0; i < nPixels && bFits; ++i)
    {
        const uint32_t uColour = pPixels[i] & 0x00FFFFFF;
        // Pictures repeat colours along their rows.
        if (i > 0 && uColour == uLast)
            continue;
        uLast = uColour;
        if (set.Find(uColour) >= 0)
            continue;
        if (set.GetCount() == nMost)
            bFits = false;
        else
        {
            palette.colours[set.GetCount()] = uColour;
            set.Add(uColour, set.GetCount());
        }
    }
    if (bFits)
    {
        palette.nColours = set.GetCount();
        palette.bExact = true;
        return palette;
    }
    palette.nColours = QuantizeColours(pPixels, nPixels, nMost, palette.colours);
    return palette;
}
