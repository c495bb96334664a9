// The dissolve's GIF against the two pages and the copies it was made from: each page in its
// own palette, quantized once, every frame made of the two, and the writer's memory bounded.
#include "host/frames/frame_gif.h"
#include "host/gif/gif_dither.h"
#include "host/gif/gif_palette.h"
#include "host/gif/gif_scaler.h"
#include "host/recorder/copy_log.h"
#include "tests/native/dissolve_log.h"
#include "tests/native/gif_decoder.h"
#include "tests/native/memory_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Pixel (x, y) of a page, 0x00RRGGBB.
typedef std::function<uint32_t(int, int)> PagePixel;

std::vector<uint32_t> MakePage(int nWidth, int nHeight, const PagePixel& pixel)
{
    std::vector<uint32_t> page(static_cast<size_t>(nWidth) * nHeight);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            page[static_cast<size_t>(y) * nWidth + x] = pixel(x, y);
    return page;
}

// The page pixel under the middle of a GIF pixel.
int PageOf(int nGif, int nPageSide, int nGifSide)
{
    return static_cast<int>((2LL * nGif + 1) * nPageSide / (2LL * nGifSide));
}

// Which GIF pixels show the new page after copies [0, nEnd): those whose middle page pixel
// a copy has reached.
std::vector<bool> ShowsNew(const CopyLog& log, size_t nEnd, int nWidth, int nHeight, int nGifWidth,
                           int nGifHeight)
{
    std::vector<uint32_t> page(static_cast<size_t>(nWidth) * nHeight, 0);
    const std::vector<uint32_t> ones(page.size(), 1);
    ReplayCopies(log, 0, nEnd, ones.data(), nWidth, nHeight, page.data());
    std::vector<bool> shown(static_cast<size_t>(nGifWidth) * nGifHeight);
    for (int y = 0; y < nGifHeight; ++y)
        for (int x = 0; x < nGifWidth; ++x)
            shown[static_cast<size_t>(y) * nGifWidth + x] =
                page[static_cast<size_t>(PageOf(y, nHeight, nGifHeight)) * nWidth +
                     static_cast<size_t>(PageOf(x, nWidth, nGifWidth))] == 1;
    return shown;
}

// A page as the GIF should show it: scaled to its size, then quantized and indexed once.
struct ShownPage
{
    GifPalette palette;
    std::vector<uint32_t> pixels;
};

ShownPage Shown(const std::vector<uint32_t>& page, int nWidth, int nHeight, int nGifWidth,
                int nGifHeight)
{
    std::vector<uint32_t> scaled(static_cast<size_t>(nGifWidth) * nGifHeight);
    ScalePixels(page.data(), nWidth, nHeight, scaled.data(), nGifWidth, nGifHeight);
    ShownPage shown;
    shown.palette = ChoosePalette(scaled.data(), scaled.size(), 255);
    std::vector<uint8_t> indices(scaled.size());
    IndexPixels(scaled.data(), nGifWidth, nGifHeight, shown.palette, indices.data());
    for (uint8_t bIndex : indices)
        shown.pixels.push_back(shown.palette.colours[bIndex]);
    return shown;
}

std::vector<uint32_t> TableOf(const GifPalette& palette)
{
    // As the file holds it: with the transparent index after the colours, padded to a power of
    // two.
    size_t nSize = 2;
    while (nSize < static_cast<size_t>(palette.nColours) + 1)
        nSize *= 2;
    std::vector<uint32_t> table(palette.colours, palette.colours + palette.nColours);
    table.resize(nSize, 0);
    return table;
}

const PagePixel kStripes = [](int x, int y) { return ((x + y) / 8 % 2) ? 0x182C68u : 0x223C84u; };
const PagePixel kDiscs = [](int x, int y)
{ return (x - 40) * (x - 40) + (y - 30) * (y - 30) < 400 ? 0x248C46u : 0xF5A830u; };
// Far more than 255 colours: quantized and dithered.
const PagePixel kGradient = [](int x, int y)
{
    return static_cast<uint32_t>(((x * 2) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | ((x ^ y) & 0xFF));
};
const PagePixel kNoise = [](int x, int y)
{ return static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u)) & 0x00FFFFFF; };

TEST(FrameGifTest, EveryFrameIsMadeOfTheTwoPagesAsQuantizedOnce)
{
    struct Case
    {
        const char* pszName;
        int nWidth, nHeight, nBlockSize, nGifWidth;
        PagePixel oldPixel, newPixel;
        int nOldExact, nNewExact; // 1: the page's own colours, 0: quantized, -1: as scaled
    };
    const Case cases[] = {
        {"two pages of few colours", 97, 61, 7, 0, kStripes, kDiscs, 1, 1},
        {"many colours", 128, 96, 5, 0, kGradient, kNoise, 0, 0},
        {"few colours to many", 97, 61, 7, 0, kDiscs, kGradient, 1, 0},
        {"scaled to 40 wide", 97, 61, 4, 40, kDiscs, kStripes, -1, -1},
        {"scaled, many colours", 128, 96, 7, 50, kNoise, kGradient, 0, 0},
        {"enlarged", 40, 30, 4, 100, kStripes, kDiscs, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<uint32_t> oldPage = MakePage(c.nWidth, c.nHeight, c.oldPixel);
        const std::vector<uint32_t> newPage = MakePage(c.nWidth, c.nHeight, c.newPixel);
        const CopyLog log = DissolveLog(c.nWidth, c.nHeight, c.nBlockSize, 1);
        // The old page, then a frame every 1 to 3 waits, then the new page.
        std::vector<Frame> frames;
        for (size_t nEnd = 0; nEnd < log.copies.size(); nEnd += 100 * (1 + nEnd % 3))
            frames.push_back({0.0, nEnd, static_cast<int>(2 + nEnd % 5)});
        frames.push_back({0.0, log.copies.size(), 100});
        const GifSize size = GifSizeFor(c.nWidth, c.nHeight, c.nGifWidth);
        const FrameGifInput input = {oldPage.data(), newPage.data(), c.nWidth, c.nHeight,
                                     &log,           &frames,        size};
        CMemorySink sink;
        FrameGifReport report;
        size_t nCalls = 0;
        ASSERT_TRUE(WriteFrameGif(input, sink, report,
                                  [&](size_t nWritten, size_t nFrames)
                                  { EXPECT_EQ(nWritten, ++nCalls) << "of " << nFrames; }));
        EXPECT_EQ(nCalls, frames.size());
        EXPECT_EQ(report.nFrames, frames.size());
        EXPECT_EQ(report.nBytes, sink.bytes.size());

        DecodedGif gif;
        std::string strError;
        ASSERT_TRUE(DecodeGif(sink.bytes, gif, strError)) << strError;
        ASSERT_EQ(gif.images.size(), frames.size());
        EXPECT_EQ(gif.nWidth, size.nWidth);
        EXPECT_EQ(gif.nHeight, size.nHeight);
        const ShownPage oldShown = Shown(oldPage, c.nWidth, c.nHeight, size.nWidth, size.nHeight);
        const ShownPage newShown = Shown(newPage, c.nWidth, c.nHeight, size.nWidth, size.nHeight);
        EXPECT_EQ(report.oldPage.bExact, oldShown.palette.bExact);
        EXPECT_EQ(report.newPage.bExact, newShown.palette.bExact);
        if (c.nOldExact >= 0)
        {
            EXPECT_EQ(report.oldPage.bExact, c.nOldExact == 1);
        }
        if (c.nNewExact >= 0)
        {
            EXPECT_EQ(report.newPage.bExact, c.nNewExact == 1);
        }
        // The old page's palette is the global table and the first frame has none of its own;
        // every later frame carries the new page's.
        EXPECT_EQ(gif.colours, TableOf(oldShown.palette));
        EXPECT_TRUE(gif.images[0].colours.empty());
        for (size_t k = 1; k < gif.images.size(); ++k)
        {
            EXPECT_EQ(gif.images[k].colours, TableOf(newShown.palette)) << "frame " << k;
            EXPECT_EQ(gif.images[k].nTransparent, newShown.palette.nColours) << "frame " << k;
        }
        const std::vector<std::vector<uint32_t>> composed = CompositeFrames(gif);
        for (size_t k = 0; k < composed.size(); ++k)
        {
            EXPECT_EQ(gif.images[k].nDelayCs, frames[k].nDelayCs) << "frame " << k;
            const std::vector<bool> shown =
                ShowsNew(log, k == 0 ? 0 : frames[k].nCopiesEnd, c.nWidth, c.nHeight, size.nWidth,
                         size.nHeight);
            size_t nWrong = 0;
            for (size_t i = 0; i < composed[k].size(); ++i)
                nWrong += composed[k][i] != (shown[i] ? newShown.pixels[i] : oldShown.pixels[i]);
            EXPECT_EQ(nWrong, 0u) << "case " << c.pszName << ", frame " << k
                                  << ": pixels not the old or the new page's, as quantized";
        }
    }
}

TEST(FrameGifTest, TheWritersMemoryDoesNotGrowWithTheFrames)
{
    // The same pages and copies, cut into few frames and into many: the writer holds the same,
    // a few bytes a GIF pixel, while the GIF it streams grows with the frames.
    const int nWidth = 320, nHeight = 240;
    const std::vector<uint32_t> oldPage = MakePage(nWidth, nHeight, kGradient);
    const std::vector<uint32_t> newPage = MakePage(nWidth, nHeight, kNoise);
    const CopyLog log = DissolveLog(nWidth, nHeight, 4, 2);
    struct Case
    {
        size_t nCopiesAFrame;
        FrameGifReport report;
    };
    Case cases[] = {{log.copies.size() / 4, {}}, {2, {}}};
    for (Case& c : cases)
    {
        std::vector<Frame> frames{{0.0, 0, 2}};
        for (size_t nEnd = c.nCopiesAFrame; nEnd < log.copies.size() + c.nCopiesAFrame;
             nEnd += c.nCopiesAFrame)
            frames.push_back({0.0, nEnd, 2});
        const FrameGifInput input = {oldPage.data(),
                                     newPage.data(),
                                     nWidth,
                                     nHeight,
                                     &log,
                                     &frames,
                                     GifSizeFor(nWidth, nHeight, 0)};
        CMemorySink sink;
        ASSERT_TRUE(WriteFrameGif(input, sink, c.report, nullptr));
        EXPECT_EQ(c.report.nFrames, frames.size());
    }
    const size_t nPixels = static_cast<size_t>(nWidth) * nHeight;
    EXPECT_GT(cases[1].report.nFrames, 2000u);
    EXPECT_GT(cases[1].report.nBytes, 2 * cases[1].report.nBytesHeld);
    for (const Case& c : cases)
        EXPECT_LE(c.report.nBytesHeld, 5 * nPixels + 256 * 1024)
            << c.report.nFrames << " frames: expected a bound by the GIF's pixels";
    // The string table's lists of runs may differ by a few kilobytes with what the frames hold.
    EXPECT_LE(cases[1].report.nBytesHeld, cases[0].report.nBytesHeld + 16 * 1024)
        << "expected no more than " << cases[0].report.nBytesHeld << " bytes held for "
        << cases[1].report.nFrames << " frames, as for " << cases[0].report.nFrames << ", got "
        << cases[1].report.nBytesHeld;
}

TEST(FrameGifTest, ASinkThatRefusesFailsTheGif)
{
    const std::vector<uint32_t> page = MakePage(64, 48, kNoise);
    const CopyLog log = DissolveLog(64, 48, 4, 3);
    const std::vector<Frame> frames{{0.0, 0, 2}, {0.0, log.copies.size(), 2}};
    const FrameGifInput input = {page.data(), page.data(),          64, 48, &log,
                                 &frames,     GifSizeFor(64, 48, 0)};
    CMemorySink sink;
    sink.bRefuse = true;
    FrameGifReport report;
    EXPECT_FALSE(WriteFrameGif(input, sink, report, nullptr));
    EXPECT_FALSE(report.bWritten);
}

TEST(FrameGifTest, TheGifsSizeKeepsThePagesProportions)
{
    struct Case
    {
        int nPageWidth, nPageHeight, nRequested;
        GifSize expected;
    };
    const Case cases[] = {
        {1920, 1080, 0, {1920, 1080, false}},   // the page's own
        {1920, 1080, 960, {960, 540, false}},   // halved
        {3840, 2160, 1000, {1000, 562, false}}, // the height rounded down
        {8192, 16, 16, {16, 1, false}},         // never less than a row
        {320, 240, 640, {640, 480, false}},     // enlarged
        {16, 8192, 8192, {16, 8192, true}},     // a side would pass 8192: not enlarged at all
        {4000, 4000, 8192, {4096, 4096, true}}, // enlarged as far as 16M pixels
    };
    for (const Case& c : cases)
    {
        const GifSize size = GifSizeFor(c.nPageWidth, c.nPageHeight, c.nRequested);
        EXPECT_TRUE(size.nWidth == c.expected.nWidth && size.nHeight == c.expected.nHeight &&
                    size.bLimited == c.expected.bLimited)
            << c.nPageWidth << "x" << c.nPageHeight << " at " << c.nRequested << ": expected "
            << c.expected.nWidth << "x" << c.expected.nHeight
            << (c.expected.bLimited ? " limited" : "") << ", got " << size.nWidth << "x"
            << size.nHeight << (size.bLimited ? " limited" : "");
    }
}

} // namespace
