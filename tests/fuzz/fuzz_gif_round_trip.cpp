// libFuzzer target: frames of any size and content through the preview host's GIF writers; the
// bytes, read back by an independent reader, must give them back.
#include "host/copy_log.h"
#include "host/gif_encoder.h"
#include "host/gif_writer.h"
#include "tests/native/gif_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Reads the input as a stream of numbers; past its end, zeros.
class CInput
{
  public:
    CInput(const uint8_t* pData, size_t cbData) : m_pData(pData), m_cbData(cbData), m_nAt(0) {}
    int Byte()
    {
        return m_nAt < m_cbData ? m_pData[m_nAt++] : 0;
    }
    int Below(int nLimit) // 0 to nLimit - 1
    {
        const int nValue = (Byte() << 8) | Byte();
        return nLimit > 0 ? nValue % nLimit : 0;
    }

  private:
    const uint8_t* m_pData;
    size_t m_cbData;
    size_t m_nAt;
};

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// The encoder: any images inside any screen come back index for index, with their timing.
void RoundTripImages(CInput& input)
{
    const int nWidth = 1 + input.Below(300), nHeight = 1 + input.Below(300);
    uint32_t colours[256];
    for (uint32_t& colour : colours)
        colour = static_cast<uint32_t>((input.Byte() << 16) | (input.Byte() << 8) | input.Byte());
    CGifEncoder encoder(nWidth, nHeight, colours);
    struct Written
    {
        GifImage image;
        std::vector<uint8_t> indices;
    };
    std::vector<Written> images(1 + input.Below(6));
    for (Written& written : images)
    {
        GifImage& image = written.image;
        image.nLeft = input.Below(nWidth);
        image.nTop = input.Below(nHeight);
        image.nWidth = 1 + input.Below(nWidth - image.nLeft);
        image.nHeight = 1 + input.Below(nHeight - image.nTop);
        image.nDelayCs = input.Below(65536);
        image.nTransparentIndex = input.Byte() % 2 ? input.Byte() : -1;
        // Runs of a few indices, so that strings of every length occur.
        const int nColours = 1 + input.Byte();
        written.indices.resize(static_cast<size_t>(image.nWidth) * image.nHeight);
        for (size_t i = 0; i < written.indices.size();)
        {
            const int nIndex = input.Byte() % nColours;
            for (int nRun = 1 + input.Byte() % 16; nRun > 0 && i < written.indices.size(); --nRun)
                written.indices[i++] = static_cast<uint8_t>(nIndex);
        }
        image.pIndices = written.indices.data();
        encoder.AddImage(image);
    }
    std::vector<uint8_t> bytes;
    encoder.Finish(bytes);
    DecodedGif gif;
    std::string strError;
    Check(DecodeGif(bytes, gif, strError));
    Check(gif.nWidth == nWidth && gif.nHeight == nHeight && gif.nLoopCount == 0);
    Check(gif.images.size() == images.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        const GifImage& image = images[i].image;
        const DecodedImage& read = gif.images[i];
        Check(read.nLeft == image.nLeft && read.nTop == image.nTop &&
              read.nWidth == image.nWidth && read.nHeight == image.nHeight);
        Check(read.nDelayCs == image.nDelayCs && read.nTransparent == image.nTransparentIndex);
        Check(read.indices == images[i].indices);
    }
}

// The dissolve's GIF: pages of few colours and any copies; every frame must be the old page with
// its copies replayed.
void RoundTripDissolve(CInput& input)
{
    const int nWidth = 1 + input.Below(64), nHeight = 1 + input.Below(64);
    const size_t nPixels = static_cast<size_t>(nWidth) * nHeight;
    std::vector<uint32_t> pages[2];
    for (std::vector<uint32_t>& page : pages)
    {
        uint32_t palette[4];
        for (uint32_t& colour : palette)
            colour = static_cast<uint32_t>((input.Byte() << 16) | (input.Byte() << 8) | input.Byte());
        page.resize(nPixels);
        for (uint32_t& pixel : page)
            pixel = palette[input.Byte() % 4];
    }
    CopyLog log;
    for (int nCopies = input.Below(40); nCopies > 0; --nCopies)
        log.copies.push_back({input.Below(96) - 16, input.Below(96) - 16, input.Below(40) - 2,
                              input.Below(40) - 2, input.Below(96) - 16, input.Below(96) - 16,
                              input.Byte() % 8 != 0, 0, 0.0});
    DissolveGifInput gifInput = {pages[0].data(), pages[1].data(), nWidth, nHeight, &log, {}, 0};
    size_t nEnd = 0;
    gifInput.frames.push_back({0.0, 0, input.Below(500)});
    while (nEnd < log.copies.size())
    {
        nEnd += static_cast<size_t>(1 + input.Below(8));
        gifInput.frames.push_back({0.0, nEnd < log.copies.size() ? nEnd : log.copies.size(), 2});
    }
    std::vector<uint8_t> bytes;
    DissolveGifReport report;
    WriteDissolveGif(gifInput, bytes, report, nullptr);
    Check(report.bExactColours && report.nWidth == nWidth && report.nHeight == nHeight);
    DecodedGif gif;
    std::string strError;
    Check(DecodeGif(bytes, gif, strError));
    const std::vector<std::vector<uint32_t>> frames = CompositeFrames(gif);
    Check(frames.size() == gifInput.frames.size());
    for (size_t k = 0; k < frames.size(); ++k)
    {
        std::vector<uint32_t> expected = pages[0];
        ReplayCopies(log, 0, gifInput.frames[k].nCopiesEnd, pages[1].data(), nWidth, nHeight,
                     expected.data());
        Check(frames[k] == expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cbData)
{
    CInput input(pData, cbData);
    if (input.Byte() % 2 == 0)
        RoundTripImages(input);
    else
        RoundTripDissolve(input);
    return 0;
}
