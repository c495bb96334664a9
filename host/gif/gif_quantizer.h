// Choosing a few colours to stand for a picture's many.
#pragma once

#include <cstddef>
#include <cstdint>

// Up to nColours (1 to 256) colours for the pixels (0x00RRGGBB; the top byte is ignored): the
// picture's extreme colours, and the means of boxes its colours are cut into, each cut where it
// most lowers the squared error. Returns how many were chosen: fewer when the pixels hold fewer
// colours.
int QuantizeColours(const uint32_t* pPixels, size_t nPixels, int nColours, uint32_t* pColours);
