// What a picture file says about itself before its pixels: its format, and for most the size a
// decoder will allocate for it. Portable: it reads users' bytes, so it is tested and fuzzed
// natively as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PictureHeader
{
    const char* pszFormat = nullptr; // "PNG", "JPEG", ...; null when no format is recognised
    bool bSizeKnown = false;
    std::uint32_t uWidth = 0;
    std::uint32_t uHeight = 0;
};

// A picture file's bytes as the reader asks for them: up to nBytes from nOffset into pBuffer,
// returning how many there were (fewer only at the end of the file, or where reading fails).
class CPictureBytes
{
  public:
    virtual std::size_t ReadAt(std::uint64_t nOffset, std::uint8_t* pBuffer,
                               std::size_t nBytes) = 0;

  protected:
    ~CPictureBytes() = default;
};

// Reads the size from the header of a PNG, BMP, GIF, JPEG or TIFF wherever in the file it lies,
// a window of the file at a time, so that a header claiming a huge page is refused before a
// decoder allocates it: a JPEG's first start of frame behind any segments, a TIFF's first
// image, and for a GIF the largest of its screen and its frames, all of which a decoder may
// allocate as it opens the file.
PictureHeader ReadPictureHeader(CPictureBytes& bytes);

// The same for a file's bytes held in memory.
PictureHeader ParsePictureHeader(const std::vector<std::uint8_t>& bytes);
