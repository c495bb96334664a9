// The preview host's reading of picture headers: format and size, wherever the header lies, from
// the bytes on the way to it.
#include "host/pictures/picture_header.h"

#include <gtest/gtest.h>

#include <algorithm>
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

Bytes& operator+=(Bytes& first, const Bytes& second)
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

Bytes Repeat(std::uint8_t bByte, size_t nCount)
{
    return Bytes(nCount, bByte);
}

// A comment segment with the largest payload a segment holds.
Bytes JpegComment()
{
    return JpegSegment(0xFE, Repeat('x', 65533));
}

// A GIF's header and screen, with a global table of two colours.
Bytes GifScreen(std::uint32_t uWidth, std::uint32_t uHeight)
{
    return Text("GIF89a", 6) + Le(uWidth, 2) + Le(uHeight, 2) + Bytes{0x80, 0, 0} + Repeat(0, 6);
}

// An image: its descriptor (no local table), code size, one data sub-block, the end of its data.
Bytes GifImage(std::uint32_t uWidth, std::uint32_t uHeight)
{
    return Bytes{0x2C} + Le(0, 2) + Le(0, 2) + Le(uWidth, 2) + Le(uHeight, 2) + Bytes{0, 2, 2} +
           Bytes{0x4C, 0x01, 0};
}

// A comment extension of nBlocks full sub-blocks.
Bytes GifComment(size_t nBlocks)
{
    Bytes out = {0x21, 0xFE};
    for (size_t i = 0; i < nBlocks; ++i)
        out += Bytes{255} + Repeat('c', 255);
    return out + Bytes{0};
}

// A TIFF whose first directory lies at uDirectory and holds the given entries (tag, type, value).
Bytes Tiff(bool bBigEndian, std::uint32_t uDirectory,
           const std::vector<std::vector<std::uint32_t>>& entries)
{
    auto number = [&](std::uint32_t uValue, int nBytes)
    { return bBigEndian ? Be(uValue, nBytes) : Le(uValue, nBytes); };
    Bytes out = (bBigEndian ? Text("MM\0*", 4) : Text("II*\0", 4)) + number(uDirectory, 4);
    out.resize(uDirectory, 0);
    out = out + number(static_cast<std::uint32_t>(entries.size()), 2);
    for (const std::vector<std::uint32_t>& entry : entries)
    {
        // A SHORT lies in the first two bytes of the value field.
        const Bytes value = entry[1] == 3 ? number(entry[2], 2) + Bytes{0, 0} : number(entry[2], 4);
        out = out + number(entry[0], 2) + number(entry[1], 2) + number(1, 4) + value;
    }
    return out + number(0, 4);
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
        {"BMP core header, 16-bit sides",
         Text("BM", 2) + Le(0, 4) + Le(0, 4) + Le(26, 4) + Le(12, 4) + Le(40, 2) + Le(30, 2) +
             Le(1, 2) + Le(24, 2),
         "BMP", true, 40, 30},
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
        {"JPEG whose frame lies behind 128 KB of comments",
         kJpegStart + app0 + JpegComment() + JpegComment() + JpegFrame(0xC0, 23170, 23170), "JPEG",
         true, 23170, 23170},
        {"JPEG with markers that stand alone before its frame",
         kJpegStart + Bytes{0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0xD8} + app0 + JpegFrame(0xC0, 64, 48),
         "JPEG", true, 64, 48},
        {"JPEG whose scan comes before any frame",
         kJpegStart + JpegSegment(0xDA, Bytes(10, 0)) + JpegFrame(0xC0, 64, 48), "JPEG", false, 0,
         0},
        {"JPEG that ends before its frame",
         kJpegStart + app0 + Bytes{0xFF, 0xD9} + JpegFrame(0xC0, 64, 48), "JPEG", false, 0, 0},
        {"JPEG frame too short to hold a size",
         kJpegStart + JpegSegment(0xC0, Bytes{8, 0}) + Repeat(0, 8), "JPEG", false, 0, 0},
        {"GIF frame larger than its screen, behind a comment",
         GifScreen(100, 100) + GifComment(300) + GifImage(30000, 30000) + Bytes{0x3B}, "GIF", true,
         30000, 30000},
        {"GIF whose second frame is the largest",
         GifScreen(100, 100) + GifImage(50, 50) + GifImage(20000, 10) + GifImage(10, 20000) +
             Bytes{0x3B},
         "GIF", true, 20000, 10},
        {"GIF whose frames fit its screen", GifScreen(320, 240) + GifImage(320, 240) + Bytes{0x3B},
         "GIF", true, 320, 240},
        {"GIF cut inside its comment, keeping its screen",
         GifScreen(320, 240) + Bytes{0x21, 0xFE, 200} + Repeat('c', 10), "GIF", true, 320, 240},
        {"TIFF, little-endian, SHORT sides",
         Tiff(false, 8, {{254, 4, 0}, {256, 3, 640}, {257, 3, 480}}), "TIFF", true, 640, 480},
        {"TIFF, big-endian, LONG sides", Tiff(true, 8, {{256, 4, 100000}, {257, 4, 3}}), "TIFF",
         true, 100000, 3},
        {"TIFF whose directory lies past 64 KB",
         Tiff(false, 70000, {{256, 4, 30000}, {257, 3, 30000}}), "TIFF", true, 30000, 30000},
        {"TIFF without a length", Tiff(false, 8, {{256, 3, 640}, {258, 3, 8}}), "TIFF", false, 0,
         0},
        {"TIFF whose width is no number", Tiff(false, 8, {{256, 2, 640}, {257, 3, 480}}), "TIFF",
         false, 0, 0},
        {"TIFF whose directory lies past its end", Text("II*\0", 4) + Le(4000, 4), "TIFF", false, 0,
         0},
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

// A file in memory that counts what the reader asks of it.
class CCountedBytes : public CPictureBytes
{
  public:
    explicit CCountedBytes(const Bytes& data) : m_data(data) {}

    size_t ReadAt(std::uint64_t nOffset, std::uint8_t* pBuffer, size_t nBytes) override
    {
        ++m_nCalls;
        if (nOffset >= m_data.size())
            return 0;
        const size_t nCount = std::min(nBytes, m_data.size() - static_cast<size_t>(nOffset));
        std::memcpy(pBuffer, m_data.data() + nOffset, nCount);
        m_nBytesRead += nCount;
        return nCount;
    }

    const Bytes& m_data;
    size_t m_nCalls = 0;
    size_t m_nBytesRead = 0;
};

TEST(PictureHeaderTest, ReadsLittleOfWhatItSkipsAndFewWindowsOfWhatItWalks)
{
    // 13 MB of comments before a JPEG's frame: the walk reads around each marker, not the
    // comments. 12 MB of a GIF's comment in sub-blocks of 255 bytes: the walk reads it in a few
    // large windows, not a call per sub-block.
    Bytes jpeg = kJpegStart;
    for (int i = 0; i < 200; ++i)
        jpeg += JpegComment();
    jpeg += JpegFrame(0xC0, 640, 480);
    const Bytes gif = GifScreen(100, 100) + GifComment(50000) + GifImage(640, 480) + Bytes{0x3B};
    struct Case
    {
        const char* pszName;
        const Bytes& file;
        size_t nMostCalls;
        size_t nMostBytes;
    };
    const Case cases[] = {
        {"JPEG behind 200 comments", jpeg, 210, jpeg.size() / 10},
        {"GIF behind a comment of 50000 sub-blocks", gif, 70, gif.size() + 256 * 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CCountedBytes bytes(c.file);
        const PictureHeader header = ReadPictureHeader(bytes);
        EXPECT_TRUE(header.bSizeKnown && header.uWidth == 640 && header.uHeight == 480)
            << c.pszName << ": expected 640x480, got " << header.uWidth << "x" << header.uHeight;
        EXPECT_LE(bytes.m_nCalls, c.nMostCalls) << c.pszName << ": expected at most "
                                                << c.nMostCalls << " reads, got " << bytes.m_nCalls;
        EXPECT_LE(bytes.m_nBytesRead, c.nMostBytes)
            << c.pszName << ": expected at most " << c.nMostBytes << " bytes read of "
            << c.file.size() << ", got " << bytes.m_nBytesRead;
    }
}

} // namespace
