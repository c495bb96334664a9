// Turning the log of the module's copies into pages, after the call.
#include "host/frames/frame_pages.h"

#include <algorithm>

bool ReplayFrames(const std::vector<Frame>& frames, const CopyLog& log, const CPageImage& oldPage,
                  const CPageImage& newPage,
                  const std::function<bool(size_t nFrame, const DWORD* pPixels)>& onFrame)
{
    std::vector<DWORD> page(oldPage.GetBits(), oldPage.GetBits() + oldPage.GetPixelCount());
    size_t nShown = 0;
    for (size_t k = 0; k < frames.size(); ++k)
    {
        const size_t nEnd = std::max(nShown, std::min(frames[k].nCopiesEnd, log.copies.size()));
        ReplayCopies(log, nShown, nEnd, newPage.GetPixels(), newPage.GetWidth(),
                     newPage.GetHeight(), reinterpret_cast<uint32_t*>(page.data()));
        nShown = nEnd;
        if (!onFrame(k, page.data()))
            return false;
    }
    return true;
}

bool ReplaysToDestination(const CopyLog& log, const CPageImage& oldPage, const CPageImage& newPage,
                          const CPageImage& destination)
{
    std::vector<DWORD> page(oldPage.GetBits(), oldPage.GetBits() + oldPage.GetPixelCount());
    ReplayCopies(log, 0, log.copies.size(), newPage.GetPixels(), newPage.GetWidth(),
                 newPage.GetHeight(), reinterpret_cast<uint32_t*>(page.data()));
    return std::equal(page.begin(), page.end(), destination.GetBits());
}
