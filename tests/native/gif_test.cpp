// The GIF library on its own: the encoder's bytes read back by an independent reader, the
// palette, the error diffusion and the scaler against pictures whose answer is known.
#include "host/gif/gif_dither.h"
#include "host/gif/gif_encoder.h"
#include "host/gif/gif_palette.h"
#include "host/gif/gif_quantizer.h"
#include "host/gif/gif_scaler.h"
#include "tests/native/gif_decoder.h"
#include "tests/native/memory_sink.h"
#include "tests/native/picture_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{

std::vector<uint8_t> Indices(size_t nCount, const std::function<uint8_t(size_t)>& index)
{
    std::vector<uint8_t> indices(nCount);
    for (size_t i = 0; i < nCount; ++i)
        indices[i] = index(i);
    return indices;
}

std::vector<uint32_t> Colours(int nCount, uint32_t uStep)
{
    std::vector<uint32_t> colours;
    for (int i = 0; i < nCount; ++i)
        colours.push_back((static_cast<uint32_t>(i) * uStep) & 0x00FFFFFF);
    return colours;
}

struct WrittenFrame
{
    int nLeft, nTop, nWidth, nHeight, nDelayCs, nTransparent;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> local; // empty: the global table
};

// The table as the file holds it: padded with black to a power of two of at least 2 that also
// holds the transparent index.
std::vector<uint32_t> Padded(std::vector<uint32_t> colours, int nTransparent)
{
    size_t nSize = 2;
    while (nSize < colours.size() || (nTransparent >= 0 && nSize <= size_t(nTransparent)))
        nSize *= 2;
    colours.resize(nSize, 0);
    return colours;
}

TEST(GifEncoderTest, FramesReadBackAsWritten)
{
    std::mt19937 random(7);
    struct Case
    {
        const char* pszName;
        int nScreenWidth, nScreenHeight;
        std::vector<uint32_t> global;
        int nSpare; // the global table's spare index
        std::vector<WrittenFrame> frames;
    };
    const std::vector<uint32_t> full = Colours(256, 0x010203);
    const Case cases[] = {
        {"one pixel", 1, 1, full, -1, {{0, 0, 1, 1, 0, -1, {42}, {}}}},
        {"every index once, then in runs",
         16,
         32,
         full,
         -1,
         {{0, 0, 16, 16, 3, -1, Indices(256, [](size_t i) { return uint8_t(i); }), {}},
          {0, 16, 16, 16, 65535, 255, Indices(256, [](size_t i) { return uint8_t(i / 64); }), {}}}},
        // Random indices fill the table many times over: clear codes, every code width.
        {"noise",
         300,
         200,
         full,
         -1,
         {{0, 0, 300, 200, 2, -1, Indices(60000, [&](size_t) { return uint8_t(random()); }), {}},
          {10,
           20,
           100,
           50,
           7,
           255,
           Indices(5000, [&](size_t) { return uint8_t(random() % 3 == 0 ? random() : 255); }),
           {}}}},
        // One index repeated: ever longer strings, up to the table's end, and past it.
        {"a long run",
         1000,
         100,
         full,
         -1,
         {{0, 0, 1000, 100, 100, 255, std::vector<uint8_t>(100000, 255), {}}}},
        // Runs of every length of a few indices, so that a run stops one short of, at and one
        // past the longest the table knows.
        {"runs of every length",
         512,
         64,
         full,
         -1,
         {{0,
           0,
           512,
           64,
           5,
           -1,
           Indices(32768,
                   [](size_t i)
                   {
                       size_t nRun = 1, nAt = i;
                       while (nAt >= nRun)
                           nAt -= nRun++;
                       return uint8_t(nRun % 3);
                   }),
           {}}}},
        // Two colours: two-bit codes, the shortest the format has.
        {"a table of two",
         64,
         64,
         Colours(2, 0xFFFFFF),
         -1,
         {{0, 0, 64, 64, 4, -1, Indices(4096, [&](size_t) { return uint8_t(random() % 2); }), {}}}},
        // Five colours and a transparent index past them: a table of 8.
        {"a spare index in the global table",
         40,
         30,
         Colours(5, 0x102030),
         5,
         {{0, 0, 40, 30, 4, -1, Indices(1200, [&](size_t) { return uint8_t(random() % 5); }), {}},
          {3, 4, 10, 10, 9, 5, Indices(100, [&](size_t) { return uint8_t(random() % 6); }), {}}}},
        // Later frames in tables of their own, of several sizes, the transparent index past
        // the colours.
        {"local tables",
         50,
         40,
         Colours(3, 0x405060),
         -1,
         {{0, 0, 50, 40, 10, -1, Indices(2000, [&](size_t) { return uint8_t(random() % 3); }), {}},
          {5, 5, 20, 10, 3, 12, Indices(200, [&](size_t) { return uint8_t(random() % 13); }),
           Colours(12, 0x0A0B0C)},
          {0, 0, 50, 40, 3, 255, Indices(2000, [&](size_t) { return uint8_t(random()); }),
           Colours(255, 0x030201)},
          {49, 39, 1, 1, 2, -1, {0}, Colours(1, 0x123456)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CMemorySink sink;
        CGifEncoder encoder(sink, c.nScreenWidth, c.nScreenHeight, c.global.data(),
                            static_cast<int>(c.global.size()), c.nSpare);
        for (const WrittenFrame& frame : c.frames)
            encoder.AddFrame({frame.nLeft, frame.nTop, frame.nWidth, frame.nHeight,
                              frame.indices.data(), frame.nDelayCs, frame.nTransparent,
                              frame.local.empty() ? nullptr : frame.local.data(),
                              static_cast<int>(frame.local.size())});
        ASSERT_TRUE(encoder.Finish());
        EXPECT_EQ(encoder.GetBytesWritten(), sink.bytes.size());

        DecodedGif gif;
        std::string strError;
        ASSERT_TRUE(DecodeGif(sink.bytes, gif, strError))
            << "case " << c.pszName << ": " << strError;
        EXPECT_EQ(gif.nWidth, c.nScreenWidth);
        EXPECT_EQ(gif.nHeight, c.nScreenHeight);
        EXPECT_EQ(gif.nLoopCount, 0) << "case " << c.pszName << ": expected a loop for ever";
        EXPECT_EQ(gif.colours, Padded(c.global, c.nSpare));
        ASSERT_EQ(gif.images.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            const WrittenFrame& written = c.frames[i];
            const DecodedImage& read = gif.images[i];
            EXPECT_EQ(read.nLeft, written.nLeft) << "frame " << i;
            EXPECT_EQ(read.nTop, written.nTop) << "frame " << i;
            EXPECT_EQ(read.nWidth, written.nWidth) << "frame " << i;
            EXPECT_EQ(read.nHeight, written.nHeight) << "frame " << i;
            EXPECT_EQ(read.nDelayCs, written.nDelayCs) << "frame " << i;
            EXPECT_EQ(read.nDisposal, 1) << "frame " << i << ": expected leave in place";
            EXPECT_EQ(read.nTransparent, written.nTransparent) << "frame " << i;
            EXPECT_TRUE(read.indices == written.indices) << "frame " << i << ": indices differ";
            EXPECT_EQ(read.colours, written.local.empty()
                                        ? std::vector<uint32_t>()
                                        : Padded(written.local, written.nTransparent))
                << "frame " << i << ": its local table";
        }
    }
}

TEST(GifEncoderTest, ALongGifGoesToTheSinkInChunksWithoutBeingHeld)
{
    const std::vector<uint32_t> colours = Colours(256, 0x010101);
    std::mt19937 random(3);
    const std::vector<uint8_t> noise =
        Indices(200 * 200, [&](size_t) { return uint8_t(random()); });
    CMemorySink sink;
    CGifEncoder encoder(sink, 200, 200, colours.data(), 256, -1);
    size_t nHeldAfterOne = 0;
    for (int i = 0; i < 100; ++i)
    {
        encoder.AddFrame({0, 0, 200, 200, noise.data(), 2, -1, nullptr, 0});
        if (i == 0)
            nHeldAfterOne = encoder.GetBytesHeld();
        ASSERT_EQ(encoder.GetBytesHeld(), nHeldAfterOne) << "after frame " << i;
    }
    ASSERT_TRUE(encoder.Finish());
    // 100 frames of noise take about 5 MB; the encoder holds a chunk and its table.
    EXPECT_GT(sink.bytes.size(), 4000000u);
    EXPECT_LT(nHeldAfterOne, 200000u) << "expected a bounded buffer, got " << nHeldAfterOne;
    EXPECT_LE(sink.nLargestWrite, CGifOutput::kChunkBytes);
    EXPECT_GT(sink.nWrites, sink.bytes.size() / CGifOutput::kChunkBytes - 1);
    DecodedGif gif;
    std::string strError;
    ASSERT_TRUE(DecodeGif(sink.bytes, gif, strError)) << strError;
    EXPECT_EQ(gif.images.size(), 100u);
}

TEST(GifEncoderTest, ASinkThatRefusesEndsTheStream)
{
    // Noise, so that the first frame alone fills a chunk.
    const std::vector<uint32_t> colours = Colours(256, 0x010101);
    std::mt19937 random(5);
    const std::vector<uint8_t> indices =
        Indices(300 * 300, [&](size_t) { return uint8_t(random()); });
    CMemorySink sink;
    sink.bRefuse = true;
    CGifEncoder encoder(sink, 300, 300, colours.data(), 256, -1);
    for (int i = 0; i < 50; ++i)
        encoder.AddFrame({0, 0, 300, 300, indices.data(), 2, -1, nullptr, 0});
    EXPECT_TRUE(encoder.HasFailed());
    EXPECT_FALSE(encoder.Finish());
    EXPECT_EQ(sink.nWrites, 1u) << "expected nothing offered after the refusal";
}

// Pixel (x, y) of a picture, 0x00RRGGBB.
typedef std::function<uint32_t(int, int)> PixelAt;

std::vector<uint32_t> MakePicture(int nWidth, int nHeight, const PixelAt& pixel)
{
    std::vector<uint32_t> picture(static_cast<size_t>(nWidth) * nHeight);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            picture[static_cast<size_t>(y) * nWidth + x] = pixel(x, y);
    return picture;
}

std::vector<uint32_t> ColoursOf(const std::vector<uint8_t>& indices, const GifPalette& palette)
{
    std::vector<uint32_t> colours;
    for (uint8_t bIndex : indices)
        colours.push_back(palette.colours[bIndex]);
    return colours;
}

TEST(GifPaletteTest, APictureOfFewColoursKeepsThemExactly)
{
    struct Case
    {
        const char* pszName;
        int nColours; // distinct colours in the picture
        int nMost;
        bool bExact;
    };
    const Case cases[] = {
        {"one colour", 1, 255, true},     {"255 colours", 255, 255, true},
        {"256 colours", 256, 255, false}, {"256 in 256", 256, 256, true},
        {"many", 5000, 255, false},       {"three in two", 3, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The colours scattered over the picture, the top byte set as a DIB may leave it.
        const std::vector<uint32_t> picture =
            MakePicture(100, 60,
                        [&](int x, int y)
                        {
                            const uint32_t n = static_cast<uint32_t>((x * 7 + y * 13) % c.nColours);
                            return 0xFF000000u | (n * 0x9E3779u & 0x00FFFFFF);
                        });
        const GifPalette palette = ChoosePalette(picture.data(), picture.size(), c.nMost);
        EXPECT_EQ(palette.bExact, c.bExact);
        EXPECT_EQ(palette.nColours, std::min(c.nColours, c.nMost));
        std::vector<uint8_t> indices(picture.size());
        IndexPixels(picture.data(), 100, 60, palette, indices.data());
        const std::vector<uint32_t> shown = ColoursOf(indices, palette);
        size_t nOff = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            nOff += shown[i] != (picture[i] & 0x00FFFFFF);
        if (c.bExact)
            EXPECT_EQ(nOff, 0u) << "case " << c.pszName << ": pixels not in their own colour";
        else
            EXPECT_GT(nOff, 0u) << "case " << c.pszName;
        EXPECT_TRUE(std::all_of(indices.begin(), indices.end(),
                                [&](uint8_t b) { return b < palette.nColours; }))
            << "case " << c.pszName << ": an index past the palette";
    }
}

TEST(GifQuantizerTest, ClustersOfColourEachGetTheirMean)
{
    // Eight colours far apart, each spread by up to 3 levels a primary: eight entries, each the
    // mean of its cluster.
    const uint32_t centres[8] = {0x202020, 0xE02020, 0x20E020, 0x2020E0,
                                 0xE0E020, 0xE020E0, 0x20E0E0, 0xE0E0E0};
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 8; ++i)
        for (int d = -3; d <= 3; ++d)
            for (int n = 0; n < 10 + i; ++n)
                pixels.push_back(centres[i] + static_cast<uint32_t>(d + 3) * 0x010101u - 0x030303u);
    uint32_t chosen[256];
    ASSERT_EQ(QuantizeColours(pixels.data(), pixels.size(), 8, chosen), 8);
    std::vector<uint32_t> found(chosen, chosen + 8), expected(centres, centres + 8);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST(GifDitherTest, AGradientKeepsItsLevelsOnAverage)
{
    // A smooth gradient of far more colours than the palette: indexed to the nearest colour
    // alone it bands; spread error keeps each area's average, which a blur shows.
    const int nWidth = 320, nHeight = 120;
    const std::vector<uint32_t> picture =
        MakePicture(nWidth, nHeight,
                    [](int x, int y)
                    {
                        return (static_cast<uint32_t>(x * 255 / 319) << 16) |
                               (static_cast<uint32_t>(40 + y) << 8) |
                               static_cast<uint32_t>(200 - x / 4);
                    });
    struct Case
    {
        int nColours;
        double dLeastDb;     // blurred PSNR of the dithered picture
        double dLeastGainDb; // over the nearest colour alone
    };
    const Case cases[] = {{16, 29.0, 2.5}, {64, 38.5, 4.5}, {255, 46.5, 3.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nColours);
        const GifPalette palette = ChoosePalette(picture.data(), picture.size(), c.nColours);
        ASSERT_FALSE(palette.bExact);
        std::vector<uint8_t> indices(picture.size());
        IndexPixels(picture.data(), nWidth, nHeight, palette, indices.data());
        const double dDithered = BlurredPsnr(picture, ColoursOf(indices, palette), nWidth, nHeight);
        std::vector<uint32_t> nearest;
        for (uint32_t uPixel : picture)
            nearest.push_back(NearestColour(uPixel, palette.colours, palette.nColours));
        const double dNearest = BlurredPsnr(picture, nearest, nWidth, nHeight);
        EXPECT_GE(dDithered, c.dLeastDb) << c.nColours << " colours";
        EXPECT_GE(dDithered - dNearest, c.dLeastGainDb)
            << c.nColours << " colours: dithered " << dDithered << " dB, nearest " << dNearest;
    }
}

TEST(GifScalerTest, APictureKeepsItsLevelsAndSlopesAtAnySize)
{
    // Per case a picture whose scaled form is known: at its own size it is itself, a flat colour
    // stays flat, and a ramp stays a ramp of the same slope per source pixel away from the
    // edges, each primary apart (red rises, blue falls, green is flat).
    struct Case
    {
        const char* pszName;
        int nSourceWidth, nSourceHeight, nTargetWidth, nTargetHeight;
        PixelAt source;
        // The expected target pixel (x, y), or 0xFFFFFFFF where it is not known.
        std::function<uint32_t(int, int)> expected;
    };
    const auto ramp = [](int nStep)
    {
        return [nStep](int x, int)
        {
            return static_cast<uint32_t>(nStep * x) << 16 | 0x4000u |
                   static_cast<uint32_t>(250 - nStep * x);
        };
    };
    const Case cases[] = {
        {"its own size", 7, 5, 7, 5, [](int x, int y) { return uint32_t(x * 30 + y) * 0x010307u; },
         [](int x, int y) { return uint32_t(x * 30 + y) * 0x010307u & 0x00FFFFFF; }},
        {"flat, shrunk 7 to 3", 70, 7, 30, 3, [](int, int) { return 0x5A3C1Eu; },
         [](int, int) { return 0x5A3C1Eu; }},
        {"flat, enlarged 3 to 8", 30, 3, 80, 8, [](int, int) { return 0x5A3C1Eu; },
         [](int, int) { return 0x5A3C1Eu; }},
        // Target x covers source x * 2 to x * 2 + 2: the ramp's value at its middle.
        {"a ramp halved", 120, 4, 60, 2, ramp(2),
         [](int x, int)
         {
             const uint32_t v = static_cast<uint32_t>(4 * x + 1);
             return x < 4 || x > 55 ? 0xFFFFFFFFu : (v << 16 | 0x4000u | (250 - v));
         }},
        // Target x lies over source x / 2 + 0.25: 4 levels a source pixel, 2 a target one.
        {"a ramp doubled", 60, 2, 120, 4, ramp(4),
         [](int x, int)
         {
             const uint32_t v = static_cast<uint32_t>(2 * x - 1);
             return x < 8 || x > 111 ? 0xFFFFFFFFu : (v << 16 | 0x4000u | (250 - v));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<uint32_t> source = MakePicture(c.nSourceWidth, c.nSourceHeight, c.source);
        std::vector<uint32_t> target(static_cast<size_t>(c.nTargetWidth) * c.nTargetHeight);
        ScalePixels(source.data(), c.nSourceWidth, c.nSourceHeight, target.data(), c.nTargetWidth,
                    c.nTargetHeight);
        size_t nWrong = 0;
        for (int y = 0; y < c.nTargetHeight; ++y)
            for (int x = 0; x < c.nTargetWidth; ++x)
            {
                const uint32_t uExpected = c.expected(x, y);
                const uint32_t uGot = target[static_cast<size_t>(y) * c.nTargetWidth + x];
                if (uExpected != 0xFFFFFFFF && uGot != uExpected && nWrong++ < 5)
                    ADD_FAILURE() << "case " << c.pszName << ", pixel " << x << "," << y
                                  << ": expected " << std::hex << uExpected << ", got " << uGot;
            }
        EXPECT_EQ(nWrong, 0u) << "case " << c.pszName;
    }
}

TEST(GifScalerTest, DetailFinerThanTheTargetIsFilteredNotAliased)
{
    // One-pixel stripes of 0 and 254, finer than the smaller picture can show: taken pixel by
    // pixel they would alias into black and white bands; filtered, little but their mean, 127,
    // is left. Halved, the stripes cancel exactly; shrunk 5 to 2 nearly.
    struct Case
    {
        int nTargetWidth;
        int nMostOff; // from 127, in levels
    };
    const Case cases[] = {{250, 0}, {200, 6}, {37, 6}};
    const int nWidth = 500, nHeight = 8;
    const std::vector<uint32_t> picture =
        MakePicture(nWidth, nHeight, [](int x, int) { return x % 2 ? 0xFEFEFEu : 0u; });
    for (const Case& c : cases)
    {
        std::vector<uint32_t> scaled(static_cast<size_t>(c.nTargetWidth) * 4);
        ScalePixels(picture.data(), nWidth, nHeight, scaled.data(), c.nTargetWidth, 4);
        int nMostOff = 0;
        // Away from the edges, where the filter has all its taps.
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < c.nTargetWidth - 4; ++x)
                nMostOff = std::max(
                    nMostOff,
                    std::abs(static_cast<int>(scaled[static_cast<size_t>(y) * c.nTargetWidth + x] &
                                              0xFF) -
                             127));
        EXPECT_LE(nMostOff, c.nMostOff) << "500 to " << c.nTargetWidth;
    }
}

} // namespace
