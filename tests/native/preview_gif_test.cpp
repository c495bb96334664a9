// The preview host's GIF: the encoder's bytes read back by an independent reader, and the
// dissolve's frames against the two pages and the copies they were made from.
#include "host/copy_log.h"
#include "host/gif_encoder.h"
#include "host/gif_writer.h"
#include "tests/native/dissolve_log.h"
#include "tests/native/gif_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{

struct EncodedImage
{
    int nLeft, nTop, nWidth, nHeight, nDelayCs, nTransparent;
    std::vector<uint8_t> indices;
};

std::vector<uint8_t> Indices(size_t nCount, const std::function<uint8_t(size_t)>& index)
{
    std::vector<uint8_t> indices(nCount);
    for (size_t i = 0; i < nCount; ++i)
        indices[i] = index(i);
    return indices;
}

TEST(GifEncoderTest, ImagesDelaysAndTransparencyReadBackAsWritten)
{
    std::mt19937 random(7);
    struct Case
    {
        const char* pszName;
        int nScreenWidth, nScreenHeight;
        std::vector<EncodedImage> images;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, {{0, 0, 1, 1, 0, -1, {42}}}},
        {"every index once, then in runs",
         16,
         32,
         {{0, 0, 16, 16, 3, -1, Indices(256, [](size_t i) { return uint8_t(i); })},
          {0, 16, 16, 16, 65535, 255, Indices(256, [](size_t i) { return uint8_t(i / 64); })}}},
        // Random indices fill the table many times over: clear codes, every code width.
        {"noise",
         300,
         200,
         {{0, 0, 300, 200, 2, -1, Indices(60000, [&](size_t) { return uint8_t(random()); })},
          {10, 20, 100, 50, 7, 255,
           Indices(5000, [&](size_t) { return uint8_t(random() % 3 == 0 ? random() : 255); })}}},
        // One index repeated: ever longer strings, up to the table's end.
        {"a long run", 1000, 100, {{0, 0, 1000, 100, 100, 255, std::vector<uint8_t>(100000, 255)}}},
        // The table filling exactly as the image ends.
        {"few colours",
         64,
         64,
         {{0, 0, 64, 64, 4, -1, Indices(4096, [&](size_t) { return uint8_t(random() % 4); })}}},
    };
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = static_cast<uint32_t>(i * 0x010203) & 0x00FFFFFF;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CGifEncoder encoder(c.nScreenWidth, c.nScreenHeight, colours);
        for (const EncodedImage& image : c.images)
            encoder.AddImage({image.nLeft, image.nTop, image.nWidth, image.nHeight,
                              image.indices.data(), image.nDelayCs, image.nTransparent});
        std::vector<uint8_t> bytes;
        encoder.Finish(bytes);

        DecodedGif gif;
        std::string strError;
        ASSERT_TRUE(DecodeGif(bytes, gif, strError)) << "case " << c.pszName << ": " << strError;
        EXPECT_EQ(gif.nWidth, c.nScreenWidth);
        EXPECT_EQ(gif.nHeight, c.nScreenHeight);
        EXPECT_EQ(gif.nLoopCount, 0) << "case " << c.pszName << ": expected a loop for ever";
        EXPECT_EQ(gif.colours, std::vector<uint32_t>(colours, colours + 256));
        ASSERT_EQ(gif.images.size(), c.images.size());
        for (size_t i = 0; i < c.images.size(); ++i)
        {
            const EncodedImage& written = c.images[i];
            const DecodedImage& read = gif.images[i];
            EXPECT_EQ(read.nLeft, written.nLeft) << "image " << i;
            EXPECT_EQ(read.nTop, written.nTop) << "image " << i;
            EXPECT_EQ(read.nWidth, written.nWidth) << "image " << i;
            EXPECT_EQ(read.nHeight, written.nHeight) << "image " << i;
            EXPECT_EQ(read.nDelayCs, written.nDelayCs) << "image " << i;
            EXPECT_EQ(read.nDisposal, 1) << "image " << i << ": expected leave in place";
            EXPECT_EQ(read.nTransparent, written.nTransparent) << "image " << i;
            EXPECT_TRUE(read.indices == written.indices) << "image " << i << ": indices differ";
        }
    }
}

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

// Which pixels show the new page after copies [0, nEnd), at the GIF's size.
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
                page[static_cast<size_t>(y * nHeight / nGifHeight) * nWidth +
                     static_cast<size_t>(x) * nWidth / nGifWidth] == 1;
    return shown;
}

TEST(DissolveGifTest, EveryPixelOfEveryFrameIsTheOldOrTheNewPagesColourInThePalette)
{
    const PagePixel stripes = [](int x, int y)
    { return ((x + y) / 8 % 2) ? 0x182C68u : 0x223C84u; };
    const PagePixel discs = [](int x, int y)
    { return (x - 40) * (x - 40) + (y - 30) * (y - 30) < 400 ? 0x248C46u : 0xF5A830u; };
    // Far more than 255 colours: the palette is a median cut of both pages.
    const PagePixel gradient = [](int x, int y)
    {
        return static_cast<uint32_t>(((x * 2) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 |
                                     ((x ^ y) & 0xFF));
    };
    const PagePixel noise = [](int x, int y)
    { return static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u)) & 0x00FFFFFF; };
    struct Case
    {
        const char* pszName;
        int nWidth, nHeight, nBlockSize, nGifWidth;
        PagePixel oldPixel, newPixel;
        bool bExact;
    };
    const Case cases[] = {
        {"two pages of few colours", 97, 61, 7, 0, stripes, discs, true},
        {"many colours", 128, 96, 5, 0, gradient, noise, false},
        {"scaled to 40 wide", 97, 61, 4, 40, discs, stripes, true},
        {"scaled, many colours", 128, 96, 7, 50, noise, gradient, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<uint32_t> oldPage = MakePage(c.nWidth, c.nHeight, c.oldPixel);
        const std::vector<uint32_t> newPage = MakePage(c.nWidth, c.nHeight, c.newPixel);
        const CopyLog log = DissolveLog(c.nWidth, c.nHeight, c.nBlockSize, 1);
        DissolveGifInput input = {oldPage.data(), newPage.data(), c.nWidth, c.nHeight, &log, {},
                                  c.nGifWidth};
        // The old page, then a frame every 1 to 3 waits, then the new page.
        for (size_t nEnd = 0; nEnd < log.copies.size(); nEnd += 100 * (1 + nEnd % 3))
            input.frames.push_back({0.0, nEnd, static_cast<int>(2 + nEnd % 5)});
        input.frames.push_back({0.0, log.copies.size(), 100});
        std::vector<uint8_t> bytes;
        DissolveGifReport report;
        size_t nCalls = 0;
        WriteDissolveGif(input, bytes, report,
                         [&](size_t nWritten, size_t nFrames)
                         { EXPECT_EQ(nWritten, ++nCalls) << "of " << nFrames; });
        EXPECT_EQ(nCalls, input.frames.size());
        EXPECT_EQ(report.bExactColours, c.bExact);

        DecodedGif gif;
        std::string strError;
        ASSERT_TRUE(DecodeGif(bytes, gif, strError)) << strError;
        ASSERT_EQ(gif.images.size(), input.frames.size());
        const int nGifWidth = report.nWidth, nGifHeight = report.nHeight;
        EXPECT_EQ(gif.nWidth, nGifWidth);
        EXPECT_EQ(gif.nHeight, nGifHeight);
        const std::vector<std::vector<uint32_t>> frames = CompositeFrames(gif);
        const std::vector<uint32_t>& first = frames.front();
        const std::vector<uint32_t>& last = frames.back();
        for (size_t k = 0; k < frames.size(); ++k)
        {
            EXPECT_EQ(gif.images[k].nDelayCs, input.frames[k].nDelayCs) << "frame " << k;
            const std::vector<bool> shown = ShowsNew(log, input.frames[k].nCopiesEnd, c.nWidth,
                                                     c.nHeight, nGifWidth, nGifHeight);
            size_t nWrong = 0;
            for (size_t i = 0; i < frames[k].size(); ++i)
                nWrong += frames[k][i] != (shown[i] ? last[i] : first[i]);
            EXPECT_EQ(nWrong, 0u) << "frame " << k << ": pixels that are neither page's colour "
                                  << "where expected";
        }
        // The first frame is the old page and the last the new one, exactly when the palette holds
        // their colours, else in the palette's nearest colour.
        size_t nOff = 0;
        for (int y = 0; y < nGifHeight; ++y)
            for (int x = 0; x < nGifWidth; ++x)
            {
                const size_t nPage = static_cast<size_t>(y * c.nHeight / nGifHeight) * c.nWidth +
                                     static_cast<size_t>(x) * c.nWidth / nGifWidth;
                const size_t nGif = static_cast<size_t>(y) * nGifWidth + x;
                for (const auto& pair : {std::make_pair(first[nGif], oldPage[nPage]),
                                         std::make_pair(last[nGif], newPage[nPage])})
                {
                    const int dr = int(pair.first >> 16) - int(pair.second >> 16);
                    const int dg = int((pair.first >> 8) & 0xFF) - int((pair.second >> 8) & 0xFF);
                    const int db = int(pair.first & 0xFF) - int(pair.second & 0xFF);
                    const int nLimit = c.bExact ? 0 : 64;
                    nOff += std::abs(dr) > nLimit || std::abs(dg) > nLimit || std::abs(db) > nLimit;
                }
            }
        EXPECT_EQ(nOff, 0u) << "pixels of the first or last frame off their page's colour";
    }
}

} // namespace
