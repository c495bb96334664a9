// The timing of the host's animated GIF: which frames it shows for how long.
#pragma once

#include <cstddef>
#include <vector>

struct PlannedGifFrame
{
    size_t nFrame; // index into the sampled frames
    int nDelayCs;  // how long the GIF shows it, in hundredths of a second
};

// Frame k of the effect shows from frameTimesMs[k] to the next frame's time, the last one until
// dEndMs; the GIF plays that nSlow times slower, with the old page held nHoldMs before and the
// new page nHoldMs after. Times are rounded on one running clock, so the delays add up to
// 2 * hold + end * slow to the hundredth. A frame that would show for less than 2 hundredths
// (which viewers stretch to a tenth of a second) is left out and the one before shows longer;
// the first and the last frame are always kept, and shown for 2 hundredths at least when the
// holds are too short to make them so (the total is then longer by those few hundredths).
std::vector<PlannedGifFrame> PlanGifFrames(const std::vector<double>& frameTimesMs, double dEndMs,
                                           int nSlow, int nHoldMs);
