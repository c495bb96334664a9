// Planning the GIF's frames on the effect's clock.
#include "host/gif_timing.h"

#include <algorithm>
#include <cmath>

namespace
{

const int kShortestDelayCs = 2;

long long Hundredths(double dTimeMs, int nSlow)
{
    return std::llround(dTimeMs * nSlow / 10.0);
}

} // namespace

std::vector<PlannedGifFrame> PlanGifFrames(const std::vector<double>& frameTimesMs, double dEndMs,
                                           int nSlow, int nHoldMs)
{
    std::vector<PlannedGifFrame> plan;
    std::vector<long long> starts;
    const size_t nFrames = frameTimesMs.size();
    for (size_t k = 0; k < nFrames; ++k)
    {
        const long long llStart = Hundredths(frameTimesMs[k], nSlow);
        if (plan.empty() || llStart - starts.back() >= kShortestDelayCs)
        {
            plan.push_back({k, 0});
            starts.push_back(llStart);
        }
        else if (k + 1 == nFrames && plan.size() > 1)
        {
            // The last frame is the new page: it replaces the one it follows too closely.
            plan.back().nFrame = k;
        }
        else if (k + 1 == nFrames)
        {
            plan.push_back({k, 0});
            starts.push_back(llStart);
        }
    }
    if (plan.empty())
        return plan;
    const long long llHold = std::llround(nHoldMs / 10.0);
    long long llEnd = Hundredths(dEndMs, nSlow);
    if (llEnd < starts.back())
        llEnd = starts.back();
    for (size_t i = 0; i + 1 < plan.size(); ++i)
        plan[i].nDelayCs = static_cast<int>(starts[i + 1] - starts[i]);
    plan.back().nDelayCs = static_cast<int>(llEnd - starts.back() + llHold);
    plan.front().nDelayCs += static_cast<int>(llHold);
    // Without holds the first and the last frame may be shorter than viewers show.
    for (PlannedGifFrame& planned : plan)
        planned.nDelayCs = std::max(planned.nDelayCs, kShortestDelayCs);
    return plan;
}
