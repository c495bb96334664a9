// Turning the log of the module's copies into pages, after the call.
#include "host/frame_pages.h"

std::vector<SampledFrame> MaterializeFrames(const FrameSchedule& schedule, const CopyLog& log,
                                            const CPageImage& oldPage, const CPageImage& newPage)
{
    std::vector<SampledFrame> frames;
    std::vector<DWORD> page(oldPage.GetBits(), oldPage.GetBits() + oldPage.GetPixelCount());
    size_t nShown = 0;
    for (const ScheduledFrame& scheduled : schedule.frames)
    {
        ReplayCopies(log, nShown, scheduled.nCopiesEnd, newPage.GetPixels(), newPage.GetWidth(),
                     newPage.GetHeight(), reinterpret_cast<uint32_t*>(page.data()));
        nShown = scheduled.nCopiesEnd;
        frames.push_back({scheduled.dTimeMs, page});
    }
    return frames;
}

std::vector<DWORD> ReplayWholeLog(const CopyLog& log, const CPageImage& oldPage,
                                  const CPageImage& newPage)
{
    std::vector<DWORD> page(oldPage.GetBits(), oldPage.GetBits() + oldPage.GetPixelCount());
    ReplayCopies(log, 0, log.copies.size(), newPage.GetPixels(), newPage.GetWidth(),
                 newPage.GetHeight(), reinterpret_cast<uint32_t*>(page.data()));
    return page;
}
