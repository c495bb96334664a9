// The preview host's reading of picture headers: format and size from the first bytes alone.
#include "host/picture_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const char* pszText, size_t nLength)
{
    return Bytes(pszText, pszText + nLength);
}

Bytes operator+(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes Le(std::uint32_t uValue, int nBytes)
{
    Bytes out;
    for (int i = 0; i < nBytes; ++i)
        out.push_back(static_cast<std::uint8_t>(uValue >> (8 * i)));
    return out;
}

Bytes Be(std::uint32_t uValue, int nBytes)
{
    Bytes out;
    for (int i = nBytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(uValue >> (8 * i)));
    return out;
}

const Bytes kPngSignature = Text("\x89PNG\r\n\x1A\n", 8);
const Bytes kJpegStart = {0xFF, 0xD8};

Bytes Png(std::uint32_t uWidth, std::uint32_t uHeight)
{
    return kPngSignature + Be(13, 4) + Text("IHDR", 4) + Be(uWidth, 4) + Be(uHeight, 4) +
           Bytes{8, 2, 0, 0, 0};
}

Bytes Bmp(std::uint32_t uHeaderSize, std::uint32_t uWidth, std::uint32_t uHeight)
{
    return Text("BM", 2) + Le(0, 4) + Le(0, 4) + Le(54, 4) + Le(uHeaderSize, 4) + Le(uWidth, 4) +
           Le(uHeight, 4) + Le(1, 2) + Le(24, 2);
}

// A segment of a JPEG stream: marker, big-endian length (counting itself), payload.
Bytes JpegSegment(std::uint8_t bMarker, const Bytes& payload)
{
    return Bytes{0xFF, bMarker} + Be(static_cast<std::uint32_t>(payload.size() + 2), 2) + payload;
}

// A start of frame: precision, height, width, one component.
Bytes JpegFrame(std::uint8_t bMarker, std::uint32_t uWidth, std::uint32_t uHeight)
{
    return JpegSegment(bMarker, Bytes{8} + Be(uHeight, 2) + Be(uWidth, 2) + Bytes{1, 1, 0x11, 0});
}

struct HeaderCase
{
    const char* pszName;
    Bytes head;
    const char* pszFormat; // null: not recognised
    bool bSizeKnown;
    std::uint32_t uWidth;
    std::uint32_t uHeight;
};

TEST(PictureHeaderTest, ReadsFormatAndSizeByTheTable)
{
    const Bytes app0 = JpegSegment(0xE0, Text("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const HeaderCase cases[] = {
        {"nothing", Bytes(), nullptr, false, 0, 0},
        {"text", Text("hello", 5), nullptr, false, 0, 0},
        {"PNG", Png(640, 480), "PNG", true, 640, 480},
        {"PNG of the largest sides", Png(0xFFFFFFFF, 0xFFFFFFFF), "PNG", true, 0xFFFFFFFF,
         0xFFFFFFFF},
        {"PNG signature only", kPngSignature, "PNG", false, 0, 0},
        {"PNG whose first chunk is no header",
         kPngSignature + Be(13, 4) + Text("IDAT", 4) + Be(1, 4) + Be(1, 4), "PNG", false, 0, 0},
        {"GIF89a", Text("GIF89a", 6) + Le(320, 2) + Le(240, 2), "GIF", true, 320, 240},
        {"GIF cut in its size", Text("GIF87a", 6) + Le(320, 2) + Bytes{240}, "GIF", false, 0, 0},
        {"BMP bottom-up", Bmp(40, 40, 30), "BMP", true, 40, 30},
        {"BMP top-down", Bmp(40, 40, static_cast<std::uint32_t>(-30)), "BMP", true, 40, 30},
        {"BMP V5 header", Bmp(124, 8192, 2048), "BMP", true, 8192, 2048},
        // 0x80000000 has no positive int32; negating it as one is undefined.
        {"BMP width 0x80000000", Bmp(40, 0x80000000, 30), "BMP", true, 0x80000000, 30},
        {"BMP height 0x80000000", Bmp(40, 40, 0x80000000), "BMP", true, 40, 0x80000000},
        {"BMP width -1", Bmp(40, 0xFFFFFFFF, 30), "BMP", true, 1, 30},
        {"BMP core header, 16-bit sides", Bmp(12, 40, 30), "BMP", false, 0, 0},
        {"BMP cut in its height", Text("BM", 2) + Bytes(12, 0) + Le(40, 4) + Le(40, 4) + Le(30, 3),
         "BMP", false, 0, 0},
        {"JPEG, baseline", kJpegStart + app0 + JpegFrame(0xC0, 640, 480), "JPEG", true, 640, 480},
        {"JPEG, progressive behind fill bytes",
         kJpegStart + app0 + Bytes{0xFF, 0xFF} + JpegFrame(0xC2, 100, 200), "JPEG", true, 100, 200},
        {"JPEG, a Huffman table is no frame",
         kJpegStart + JpegSegment(0xC4, Bytes(20, 0)) + JpegFrame(0xC1, 33, 44), "JPEG", true, 33,
         44},
        {"JPEG whose frame lies past the head", kJpegStart + app0 + Bytes{0xFF, 0xC0, 0, 17, 8},
         "JPEG", false, 0, 0},
        {"JPEG segment shorter than its length field",
         kJpegStart + Bytes{0xFF, 0xE0, 0, 1} + JpegFrame(0xC0, 640, 480), "JPEG", false, 0, 0},
        {"JPEG with no marker after its first segment", kJpegStart + app0 + Bytes(16, 0x12), "JPEG",
         false, 0, 0},
        {"TIFF, little-endian", Text("II*\0", 4) + Le(8, 4), "TIFF", false, 0, 0},
        {"TIFF, big-endian", Text("MM\0*", 4) + Be(8, 4), "TIFF", false, 0, 0},
    };
    for (const HeaderCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const PictureHeader header = ParsePictureHeader(c.head);
        const std::string strFormat = header.pszFormat == nullptr ? "none" : header.pszFormat;
        EXPECT_EQ(strFormat, c.pszFormat == nullptr ? "none" : c.pszFormat)
            << c.pszName << ": expected format " << (c.pszFormat ? c.pszFormat : "none") << ", got "
            << strFormat;
        EXPECT_EQ(header.bSizeKnown, c.bSizeKnown) << c.pszName;
        if (c.bSizeKnown && header.bSizeKnown)
        {
            EXPECT_TRUE(header.uWidth == c.uWidth && header.uHeight == c.uHeight)
                << c.pszName << ": expected " << c.uWidth << "x" << c.uHeight << ", got "
                << header.uWidth << "x" << header.uHeight;
        }
    }
}

} // namespace
