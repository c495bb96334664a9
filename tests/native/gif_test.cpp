// The GIF library on its own: the encoder's bytes read back by an independent reader.
#include "host/gif/gif_encoder.h"
#include "tests/native/gif_decoder.h"
#include "tests/native/memory_sink.h"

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

} // namespace
