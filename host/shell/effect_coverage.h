// Whether the GIF shows the effect between its two pages, and which option would show more.
#pragma once

#include "host/shell/host_options.h"

#include <cstddef>
#include <string>

struct EffectCoverage
{
    size_t nGifFrames;      // the frames the GIF holds, the two pages included
    size_t nDistinctFrames; // the frames the samples saw, the two pages included
    int nBlocks;            // the blocks of the grid; one batch of them is shown all at once
    double dEffectMs;       // how long the call took
};

// The report's note when the GIF holds only the old and the new page of an effect of more than
// one batch: why, and the option that would show the frames between. Empty otherwise.
std::string DescribeUnseenEffect(const EffectCoverage& coverage, const HostOptions& options);
