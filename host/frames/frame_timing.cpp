// Timing the GIF's frames on the effect's clock.
#include "host/frames/frame_timing.h"

#include <algorithm>
#include <cmath>

namespace
{

long long Hundredths(double dTimeMs, int nSlow)
{
    return std::llround(dTimeMs * nSlow / 10.0);
}

} // namespace

GifTiming TimeGifFrames(const std::vector<Frame>& frames, double dEndMs, int nSlow, int nHoldMs)
{
    GifTiming timing;
    std::vector<long long> starts;
    for (size_t k = 0; k < frames.size(); ++k)
    {
        const long long llStart = Hundredths(frames[k].dTimeMs, nSlow);
        const bool bLast = k + 1 == frames.size();
        if (timing.frames.empty() || llStart - starts.back() >= kShortestDelayCs)
        {
            timing.frames.push_back(frames[k]);
            starts.push_back(llStart);
        }
        else if (bLast && timing.frames.size() > 1)
        {
            // The last frame is the new page: it replaces the one it follows too closely.
            timing.frames.back() = frames[k];
        }
        else if (bLast)
        {
            timing.frames.push_back(frames[k]);
            starts.push_back(llStart);
        }
    }
    if (timing.frames.empty())
        return timing;
    const long long llHold = std::llround(nHoldMs / 10.0);
    const long long llEnd = std::max(Hundredths(dEndMs, nSlow), starts.back());
    for (size_t i = 0; i < timing.frames.size(); ++i)
    {
        long long llDelay =
            i + 1 < timing.frames.size() ? starts[i + 1] - starts[i] : llEnd - starts[i] + llHold;
        if (i == 0)
            llDelay += llHold;
        // Without holds the first and the last frame may be shorter than viewers show.
        llDelay = std::max<long long>(llDelay, kShortestDelayCs);
        if (llDelay > kLongestDelayCs)
        {
            llDelay = kLongestDelayCs;
            ++timing.nHeldAtLongest;
        }
        timing.frames[i].nDelayCs = static_cast<int>(llDelay);
        timing.llPlaysCs += llDelay;
    }
    return timing;
}
