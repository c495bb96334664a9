// Turning the log of the module's copies into pages, after the call.
#include "host/frame_sampler.h"

namespace
{

// DWORD and uint32_t are both the platform's unsigned 32 bits.
const uint32_t* Pixels(const DWORD* pBits)
{
    return reinterpret_cast<const uint32_t*>(pBits);
}

} // namespace

std::vector<SampledFrame> MaterializeFrames(const FrameSchedule& schedule, const CopyLog& log,
                                            const CPageImage& oldPage, const CPageImage& newPage)
{
    std::vector<SampledFrame> frames;
    std::vector<DWORD> page(oldPage.GetBits(), oldPage.GetBits() + oldPage.GetPixelCount());
    size_t nShown = 0;
    for (const ScheduledFrame& scheduled : schedule.frames)
    {
        ReplayCopies(log, nShown, scheduled.nCopiesEnd, Pixels(newPage.GetBits()),
                     newPage.GetWidth(), newPage.GetHeight(),
                     reinterpret_cast<uint32_t*>(page.data()));
        nShown = scheduled.nCopiesEnd;
        frames.push_back({scheduled.dTimeMs, page});
    }
    return frames;
}

std::vector<DWORD> ReplayWholeLog(const CopyLog& log, const CPageImage& oldPage,
                                  const CPageImage& newPage)
{
    std::vector<DWORD> page(oldPage.GetBits(), oldPage.GetBits() + oldPage.GetPixelCount());
    ReplayCopies(log, 0, log.copies.size(), Pixels(newPage.GetBits()), newPage.GetWidth(),
                 newPage.GetHeight(), reinterpret_cast<uint32_t*>(page.data()));
    return page;
}
