// One frame of the recorded effect, the same from the log of copies to the files written.
#pragma once

#include <cstddef>

struct Frame
{
    double dTimeMs;    // since the start of the call; it shows from then to the next frame's time
    size_t nCopiesEnd; // it shows the old page with the copies [0, nCopiesEnd) of the log
    int nDelayCs;      // how long the GIF shows it, in hundredths of a second; 0 until timed
};
