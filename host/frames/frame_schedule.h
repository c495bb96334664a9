// The frames of the effect, taken from the log of its copies after the call: what the
// destination showed at a fixed rate on the effect's clock.
#pragma once

#include "host/frames/frame.h"
#include "host/recorder/copy_log.h"

#include <vector>

struct FrameSchedule
{
    std::vector<Frame> frames;
    int nSamples = 0; // sample times that fell inside the call
};

// Samples fall at the multiples of the interval; the one at time t shows every copy made at or
// before t and none made after it. A sample is kept as a frame when it shows a copy the frame
// before it did not. The first frame, at 0, is the old page; the last, at the end of the call,
// shows every copy. Every such sample is kept, however many there are: a frame is two numbers.
FrameSchedule ScheduleFrames(const std::vector<LoggedCopy>& copies, double dEndMs,
                             double dIntervalMs);
