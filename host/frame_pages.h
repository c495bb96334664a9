// The scheduled frames of the effect as whole pages of pixels, for the frame files.
#pragma once

#include "host/copy_log.h"
#include "host/frame_schedule.h"
#include "host/pages/page_image.h"

#include <windows.h>

#include <vector>

struct SampledFrame
{
    double dTimeMs; // since the start of the call; the frame shows from then to the next one
    std::vector<DWORD> pixels;
};

// Replays the log onto the old page and keeps the page at each frame of the schedule.
std::vector<SampledFrame> MaterializeFrames(const FrameSchedule& schedule, const CopyLog& log,
                                            const CPageImage& oldPage, const CPageImage& newPage);

// The old page with every logged copy replayed onto it.
std::vector<DWORD> ReplayWholeLog(const CopyLog& log, const CPageImage& oldPage,
                                  const CPageImage& newPage);
