// What a picture file says about itself in its first bytes: its format, and for most its size.
// Portable: it reads users' bytes, so it is tested and fuzzed natively as well.
#pragma once

#include <cstdint>
#include <vector>

struct PictureHeader
{
    const char* pszFormat = nullptr; // "PNG", "JPEG", ...; null when no format is recognised
    bool bSizeKnown = false;
    std::uint32_t uWidth = 0;
    std::uint32_t uHeight = 0;
};

// Reads the size from the header of a PNG, GIF, BMP or JPEG file (a TIFF's is left to the
// decoder), so that a header claiming a huge page is refused before a decoder allocates it.
PictureHeader ParsePictureHeader(const std::vector<std::uint8_t>& head);
