// The frames of the effect, taken from the log of its copies after the call: what the
// destination showed at a fixed rate on the effect's clock.
#pragma once

#include "host/copy_log.h"

#include <cstddef>
#include <vector>

struct ScheduledFrame
{
    double dTimeMs;    // the frame shows from then to the next frame's time
    size_t nCopiesEnd; // it shows the copies [0, nCopiesEnd) of the log
};

struct FrameSchedule
{
    std::vector<ScheduledFrame> frames;
    double dIntervalMs = 0.0; // between samples, after any thinning
    int nSamples = 0;         // sample times that fell inside the call
    bool bThinned = false;
};

// Samples fall at the multiples of the interval; the one at time t shows every copy made at or
// before t and none made after it. A sample is kept as a frame when it shows a copy the frame
// before it did not. The first frame, at 0, is the old page; the last, at the end of the call,
// shows every copy. When more than nMaxFrames (at least 2) would be kept, the interval is
// doubled until they fit, so that long runs of large pages stay bounded.
FrameSchedule ScheduleFrames(const std::vector<LoggedCopy>& copies, double dEndMs,
                             double dIntervalMs, size_t nMaxFrames);
