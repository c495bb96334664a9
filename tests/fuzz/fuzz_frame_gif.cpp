// libFuzzer target: the preview host's GIF of a dissolve. Pages of few colours and any copies,
// any frames: read back by an independent reader, every frame must be the old page with its
// copies replayed.
#include "host/frames/frame_gif.h"
#include "host/recorder/copy_log.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/native/gif_decoder.h"
#include "tests/native/memory_sink.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cbData)
{
    CFuzzInput input(pData, cbData);
    const int nWidth = 1 + input.Below(64), nHeight = 1 + input.Below(64);
    const size_t nPixels = static_cast<size_t>(nWidth) * nHeight;
    std::vector<uint32_t> pages[2];
    for (std::vector<uint32_t>& page : pages)
    {
        uint32_t palette[4];
        for (uint32_t& colour : palette)
            colour =
                static_cast<uint32_t>((input.Byte() << 16) | (input.Byte() << 8) | input.Byte());
        page.resize(nPixels);
        for (uint32_t& pixel : page)
            pixel = palette[input.Byte() % 4];
    }
    CopyLog log;
    for (int nCopies = input.Below(40); nCopies > 0; --nCopies)
        log.copies.push_back({input.Below(96) - 16, input.Below(96) - 16, input.Below(40) - 2,
                              input.Below(40) - 2, input.Below(96) - 16, input.Below(96) - 16,
                              input.Byte() % 8 != 0, 0, 0.0});
    std::vector<Frame> frames{{0.0, 0, input.Below(500)}};
    size_t nEnd = 0;
    while (nEnd < log.copies.size())
    {
        nEnd += static_cast<size_t>(1 + input.Below(8));
        frames.push_back({0.0, nEnd < log.copies.size() ? nEnd : log.copies.size(), 2});
    }
    const FrameGifInput gifInput = {pages[0].data(),
                                    pages[1].data(),
                                    nWidth,
                                    nHeight,
                                    &log,
                                    &frames,
                                    GifSizeFor(nWidth, nHeight, 0)};
    CMemorySink sink;
    FrameGifReport report;
    Check(WriteFrameGif(gifInput, sink, report, nullptr));
    Check(report.oldPage.bExact && report.newPage.bExact && report.nFrames == frames.size());
    DecodedGif gif;
    std::string strError;
    Check(DecodeGif(sink.bytes, gif, strError));
    Check(gif.nWidth == nWidth && gif.nHeight == nHeight);
    const std::vector<std::vector<uint32_t>> composed = CompositeFrames(gif);
    Check(composed.size() == frames.size());
    for (size_t k = 0; k < composed.size(); ++k)
    {
        std::vector<uint32_t> expected = pages[0];
        ReplayCopies(log, 0, k == 0 ? 0 : frames[k].nCopiesEnd, pages[1].data(), nWidth, nHeight,
                     expected.data());
        Check(composed[k] == expected);
    }
    return 0;
}
