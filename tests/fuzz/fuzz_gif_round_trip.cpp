// libFuzzer target: the GIF library alone. Frames of any size, tables and content through the
// encoder must come back index for index from an independent reader; any picture through the
// palette and the error diffusion must give indices inside the palette, its own colours exactly
// when the palette is exact; the scaler must stay inside the picture's range of levels.
#include "host/gif/gif_dither.h"
#include "host/gif/gif_encoder.h"
#include "host/gif/gif_palette.h"
#include "host/gif/gif_scaler.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/native/gif_decoder.h"
#include "tests/native/memory_sink.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// The size of a table as written: a power of two of at least 2 holding the transparent index.
size_t TableSize(int nColours, int nTransparent)
{
    size_t nSize = 2;
    while (nSize < static_cast<size_t>(nColours) ||
           (nTransparent >= 0 && nSize <= static_cast<size_t>(nTransparent)))
        nSize *= 2;
    return nSize;
}

void RoundTripFrames(CFuzzInput& input)
{
    const int nWidth = 1 + input.Below(300), nHeight = 1 + input.Below(300);
    std::vector<uint32_t> global(static_cast<size_t>(1 + input.Byte()));
    for (uint32_t& colour : global)
        colour = input.Colour();
    const int nSpare = input.Byte() % 2 ? input.Byte() : -1;
    CMemorySink sink;
    CGifEncoder encoder(sink, nWidth, nHeight, global.data(), static_cast<int>(global.size()),
                        nSpare);
    const size_t nGlobalSize = TableSize(static_cast<int>(global.size()), nSpare);
    struct Written
    {
        GifFrame frame;
        std::vector<uint8_t> indices;
        std::vector<uint32_t> local;
    };
    std::vector<Written> frames(1 + input.Below(6));
    for (Written& written : frames)
    {
        GifFrame& frame = written.frame;
        frame.nLeft = input.Below(nWidth);
        frame.nTop = input.Below(nHeight);
        frame.nWidth = 1 + input.Below(nWidth - frame.nLeft);
        frame.nHeight = 1 + input.Below(nHeight - frame.nTop);
        frame.nDelayCs = input.Below(65536);
        size_t nTable = nGlobalSize;
        if (input.Byte() % 2)
        {
            written.local.resize(static_cast<size_t>(1 + input.Byte()));
            for (uint32_t& colour : written.local)
                colour = input.Colour();
            // A transparent index inside the local table or one past its colours.
            frame.nTransparentIndex =
                input.Byte() % 2 ? input.Byte() % static_cast<int>(written.local.size() + 1) : -1;
            nTable = TableSize(static_cast<int>(written.local.size()), frame.nTransparentIndex);
        }
        else
            frame.nTransparentIndex =
                input.Byte() % 2 ? input.Byte() % static_cast<int>(nGlobalSize) : -1;
        frame.pLocalColours = written.local.empty() ? nullptr : written.local.data();
        frame.nLocalColours = static_cast<int>(written.local.size());
        // Runs of a few indices inside the frame's table, so that strings of every length occur.
        const int nColours = 1 + input.Byte() % static_cast<int>(nTable);
        written.indices.resize(static_cast<size_t>(frame.nWidth) * frame.nHeight);
        for (size_t i = 0; i < written.indices.size();)
        {
            const int nIndex = input.Byte() % nColours;
            for (int nRun = 1 + input.Byte() % 64; nRun > 0 && i < written.indices.size(); --nRun)
                written.indices[i++] = static_cast<uint8_t>(nIndex);
        }
        frame.pIndices = written.indices.data();
        encoder.AddFrame(frame);
    }
    Check(encoder.Finish());
    DecodedGif gif;
    std::string strError;
    Check(DecodeGif(sink.bytes, gif, strError));
    Check(gif.nWidth == nWidth && gif.nHeight == nHeight && gif.nLoopCount == 0);
    Check(gif.colours.size() == nGlobalSize &&
          std::equal(global.begin(), global.end(), gif.colours.begin()));
    Check(gif.images.size() == frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const GifFrame& frame = frames[i].frame;
        const DecodedImage& read = gif.images[i];
        Check(read.nLeft == frame.nLeft && read.nTop == frame.nTop && read.nWidth == frame.nWidth &&
              read.nHeight == frame.nHeight);
        Check(read.nDelayCs == frame.nDelayCs && read.nTransparent == frame.nTransparentIndex);
        Check(read.indices == frames[i].indices);
        Check(read.colours.size() >= frames[i].local.size() &&
              std::equal(frames[i].local.begin(), frames[i].local.end(), read.colours.begin()));
    }
}

// A picture of a few colours or many, made from runs, noise and ramps.
std::vector<uint32_t> Picture(CFuzzInput& input, int nWidth, int nHeight)
{
    std::vector<uint32_t> colours(static_cast<size_t>(1 + input.Below(400)));
    for (uint32_t& colour : colours)
        colour =
            input.Colour() | (input.Byte() % 2 ? 0xFF000000u : 0); // the top byte is not colour
    std::vector<uint32_t> pixels(static_cast<size_t>(nWidth) * nHeight);
    for (size_t i = 0; i < pixels.size();)
    {
        const uint32_t uColour =
            colours[static_cast<size_t>(input.Below(static_cast<int>(colours.size())))];
        for (int nRun = 1 + input.Byte() % 32; nRun > 0 && i < pixels.size(); --nRun)
            pixels[i++] = uColour;
    }
    return pixels;
}

void IndexAndScale(CFuzzInput& input)
{
    const int nWidth = 1 + input.Below(80), nHeight = 1 + input.Below(80);
    const std::vector<uint32_t> pixels = Picture(input, nWidth, nHeight);
    const int nMost = 1 + input.Byte();
    const GifPalette palette = ChoosePalette(pixels.data(), pixels.size(), nMost);
    Check(palette.nColours >= 1 && palette.nColours <= nMost);
    std::vector<uint8_t> indices(pixels.size());
    IndexPixels(pixels.data(), nWidth, nHeight, palette, indices.data());
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        Check(indices[i] < palette.nColours);
        if (palette.bExact)
            Check(palette.colours[indices[i]] == (pixels[i] & 0x00FFFFFF));
    }
    const int nTargetWidth = 1 + input.Below(120), nTargetHeight = 1 + input.Below(120);
    std::vector<uint32_t> scaled(static_cast<size_t>(nTargetWidth) * nTargetHeight, 0xFFFFFFFF);
    ScalePixels(pixels.data(), nWidth, nHeight, scaled.data(), nTargetWidth, nTargetHeight);
    for (uint32_t uPixel : scaled)
        Check((uPixel & 0xFF000000u) == 0);
    // A flat picture stays flat at any size.
    const std::vector<uint32_t> flat(pixels.size(), pixels[0] & 0x00FFFFFF);
    ScalePixels(flat.data(), nWidth, nHeight, scaled.data(), nTargetWidth, nTargetHeight);
    for (uint32_t uPixel : scaled)
        Check(uPixel == flat[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cbData)
{
    CFuzzInput input(pData, cbData);
    if (input.Byte() % 2 == 0)
        RoundTripFrames(input);
    else
        IndexAndScale(input);
    return 0;
}
