// The note for a GIF that shows nothing between the old page and the new.
#include "host/shell/effect_coverage.h"

#include "include/dissolve_plugin.h"

#include <cstdio>

std::string DescribeUnseenEffect(const EffectCoverage& coverage, const HostOptions& options)
{
    if (coverage.nGifFrames > 2 || coverage.nBlocks <= DISSOLVE_BLOCKS_PER_BATCH)
        return std::string();
    std::string strNote =
        "no frame inside the effect: the GIF shows the old page, then the new one; ";
    char szWhy[160];
    if (coverage.nDistinctFrames > 2)
    {
        // The samples saw the effect, but each of its changes would show for less than a GIF
        // frame's shortest delay.
        std::snprintf(szWhy, sizeof(szWhy),
                      "at %dx slower each change of the %.1f ms effect lasts under 2/100 s: a "
                      "larger --slow shows them",
                      options.nSlow, coverage.dEffectMs);
        return strNote + szWhy;
    }
    const int nFramesPerSecond = EffectiveFramesPerSecond(options);
    std::snprintf(szWhy, sizeof(szWhy),
                  "one sample every %.1f ms missed the %.1f ms effect: ", 1000.0 / nFramesPerSecond,
                  coverage.dEffectMs);
    strNote += szWhy;
    // A rate the user set is raised by --fps; the default one grows with the slow-down.
    if (options.nFramesPerSecond > 0 && options.nFramesPerSecond < kMaxFramesPerSecond)
        return strNote + "a higher --fps sees it";
    return strNote + "a larger --slow, which also samples more often, sees it";
}
