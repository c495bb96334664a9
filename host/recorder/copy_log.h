// What the module did during one transition call, as the host's hooks of its imports saw it:
// every copy it made and every wait (a run of clock readings between copies).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LoggedCopy
{
    int x, y, cx, cy; // the destination rectangle, as passed
    int xSrc, ySrc;
    // The destination from the source page with a plain copy; anything else cannot be replayed.
    bool bFromSource;
    int nWait;      // how many waits had started before it
    double dTimeMs; // since the start of the call
};

struct LoggedWait
{
    double dStartMs;
    uint32_t uFirstReading; // the clock's value at the wait's first and last readings
    uint32_t uLastReading;
    long long llFirstStep; // the same in timer steps, when the host serves the clock
    long long llLastStep;
};

struct CopyLog
{
    std::vector<LoggedCopy> copies;
    std::vector<LoggedWait> waits;
    double dEndMs = 0.0;
};

// Replays copies [nBegin, nEnd) onto pixels of a page (0x00RRGGBB, top-down rows), taking the
// source page's pixels; parts outside either page are clipped as the platform clips them.
void ReplayCopies(const CopyLog& log, size_t nBegin, size_t nEnd, const uint32_t* pSource,
                  int nWidth, int nHeight, uint32_t* pPage);

// The part of a copy that lies inside both pages, in destination coordinates; false when none.
bool ClipCopy(const LoggedCopy& copy, int nWidth, int nHeight, int& nLeft, int& nTop, int& nRight,
              int& nBottom);
