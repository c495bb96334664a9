// Recognising a picture's format and size from its first bytes.
#include "host/picture_header.h"

#include "host/common/byte_order.h"

#include <cstddef>

using std::size_t;

namespace
{

// The size of a two's-complement 32-bit value: 0xFFFFFFFF is 1, 0x80000000 is 2^31.
std::uint32_t SignedMagnitude(std::uint32_t uValue)
{
    return (uValue & 0x80000000u) != 0 ? 0u - uValue : uValue;
}

bool HasAt(const std::vector<std::uint8_t>& data, size_t nAt, const char* pszMagic, size_t nLength)
{
    if (data.size() < nAt || data.size() - nAt < nLength)
        return false;
    for (size_t i = 0; i < nLength; ++i)
    {
        if (data[nAt + i] != static_cast<std::uint8_t>(pszMagic[i]))
            return false;
    }
    return true;
}

// Walks the markers to the first start-of-frame; its size lies within the head read.
void ParseJpegSize(const std::vector<std::uint8_t>& data, PictureHeader& header)
{
    size_t nAt = 2;
    while (nAt + 9 < data.size())
    {
        if (data[nAt] != 0xFF)
            return;
        const std::uint8_t bMarker = data[nAt + 1];
        if (bMarker == 0xFF)
        {
            ++nAt;
            continue;
        }
        const size_t nLength = BigEndian(data, nAt + 2, 2);
        const bool bStartOfFrame = bMarker >= 0xC0 && bMarker <= 0xCF && bMarker != 0xC4 &&
                                   bMarker != 0xC8 && bMarker != 0xCC;
        if (bStartOfFrame)
        {
            header.uHeight = BigEndian(data, nAt + 5, 2);
            header.uWidth = BigEndian(data, nAt + 7, 2);
            header.bSizeKnown = true;
            return;
        }
        if (nLength < 2)
            return;
        nAt += 2 + nLength;
    }
}

} // namespace

PictureHeader ParsePictureHeader(const std::vector<std::uint8_t>& head)
{
    PictureHeader header;
    if (HasAt(head, 0, "\x89PNG\r\n\x1A\n", 8))
    {
        header.pszFormat = "PNG";
        if (head.size() >= 24 && HasAt(head, 12, "IHDR", 4))
        {
            header.uWidth = BigEndian(head, 16, 4);
            header.uHeight = BigEndian(head, 20, 4);
            header.bSizeKnown = true;
        }
    }
    else if (HasAt(head, 0, "GIF8", 4))
    {
        header.pszFormat = "GIF";
        if (head.size() >= 10)
        {
            header.uWidth = LittleEndian(head, 6, 2);
            header.uHeight = LittleEndian(head, 8, 2);
            header.bSizeKnown = true;
        }
    }
    else if (HasAt(head, 0, "BM", 2))
    {
        header.pszFormat = "BMP";
        // A BITMAPINFOHEADER or later; the old core header has 16-bit sides.
        if (head.size() >= 26 && LittleEndian(head, 14, 4) >= 40)
        {
            // Negative sides (a top-down height) count by their size; 0x80000000 has no
            // positive int32 to negate into, so the size is taken in unsigned arithmetic.
            header.uWidth = SignedMagnitude(LittleEndian(head, 18, 4));
            header.uHeight = SignedMagnitude(LittleEndian(head, 22, 4));
            header.bSizeKnown = true;
        }
    }
    else if (HasAt(head, 0, "\xFF\xD8\xFF", 3))
    {
        header.pszFormat = "JPEG";
        ParseJpegSize(head, header);
    }
    else if (HasAt(head, 0, "II*\0", 4) || HasAt(head, 0, "MM\0*", 4))
        header.pszFormat = "TIFF";
    return header;
}
