// The timing of the host's animated GIF: which frames it shows, and for how long.
#pragma once

#include "host/frames/frame.h"

#include <vector>

struct GifTiming
{
    std::vector<Frame> frames; // those the GIF shows, each with its delay
    long long llPlaysCs = 0;   // the delays added up: how long the GIF plays
    int nHeldAtLongest = 0;    // delays cut to the format's longest, kLongestDelayCs
};

const int kShortestDelayCs = 2;
const int kLongestDelayCs = 65535;

// Frame k of the effect shows from its time to the next frame's, the last one until dEndMs;
// the GIF plays that nSlow times slower, with the old page held nHoldMs before and the new page
// nHoldMs after. Times are rounded to hundredths on one running clock, so the delays add up to
// 2 * hold + end * slow to the hundredth. A frame that would show for less than 2 hundredths
// (which viewers stretch to a tenth of a second) is left out and the one before shows longer;
// the first and the last frame are always kept, and shown for 2 hundredths at least when the
// holds are too short to make them so (the total is then longer by those few hundredths). A
// delay past the format's longest is cut to it, and counted.
GifTiming TimeGifFrames(const std::vector<Frame>& frames, double dEndMs, int nSlow, int nHoldMs);
