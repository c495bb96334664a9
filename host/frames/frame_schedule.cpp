// Placing the logged copies on the sampling grid of the effect's clock.
#include "host/frames/frame_schedule.h"

#include <climits>
#include <cmath>

namespace
{

const long long kFinalSample = LLONG_MAX;

// The first sample at or after the copy: rounded up, since a sample rounded down would show the
// copy before it was made.
long long SampleOf(double dTimeMs, double dIntervalMs, double dEndMs)
{
    const double dSample = std::ceil(dTimeMs / dIntervalMs);
    if (dSample * dIntervalMs >= dEndMs)
        return kFinalSample;
    return dSample < 1.0 ? 1 : static_cast<long long>(dSample);
}

std::vector<Frame> PlaceCopies(const std::vector<LoggedCopy>& copies, double dEndMs,
                               double dIntervalMs)
{
    std::vector<Frame> frames{{0.0, 0, 0}};
    long long llOpen = 0; // the sample of the frame being gathered; 0: none
    for (size_t i = 0; i < copies.size(); ++i)
    {
        const long long llSample = SampleOf(copies[i].dTimeMs, dIntervalMs, dEndMs);
        if (llSample == llOpen)
            continue;
        if (llOpen != 0)
            frames.push_back({static_cast<double>(llOpen) * dIntervalMs, i, 0});
        llOpen = llSample;
    }
    if (llOpen == kFinalSample || llOpen == 0)
        frames.push_back({dEndMs, copies.size(), 0});
    else
        frames.push_back({static_cast<double>(llOpen) * dIntervalMs, copies.size(), 0});
    // A last frame that adds nothing would show the page twice.
    if (frames.size() > 1 && frames.back().nCopiesEnd == frames[frames.size() - 2].nCopiesEnd)
        frames.pop_back();
    return frames;
}

} // namespace

FrameSchedule ScheduleFrames(const std::vector<LoggedCopy>& copies, double dEndMs,
                             double dIntervalMs)
{
    FrameSchedule schedule;
    schedule.frames = PlaceCopies(copies, dEndMs, dIntervalMs);
    const double dSamples = std::ceil(dEndMs / dIntervalMs) - 1.0;
    schedule.nSamples = dSamples > 0.0 ? static_cast<int>(dSamples) : 0;
    return schedule;
}
