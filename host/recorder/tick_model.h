// The millisecond tick counter as a system timer of a given period keeps it: it moves only when
// the timer fires, by the period rounded to whole milliseconds (15 or 16 for 15.625).
#pragma once

#include <cmath>
#include <cstdint>

// The timer period Windows runs with by default.
const double kWindowsTimerMs = 15.625;

class CTickModel
{
  public:
    // dPeriodMs above 0; uStart is the counter's value at elapsed time 0.
    CTickModel(double dPeriodMs, uint32_t uStart) : m_dPeriodMs(dPeriodMs), m_uStart(uStart) {}

    // How many times the timer has fired after dElapsedMs.
    long long StepAt(double dElapsedMs) const
    {
        return static_cast<long long>(std::floor(dElapsedMs / m_dPeriodMs));
    }

    // The counter after dElapsedMs; it wraps as the platform's does.
    uint32_t ValueAt(double dElapsedMs) const
    {
        const double dMs = std::floor(static_cast<double>(StepAt(dElapsedMs)) * m_dPeriodMs);
        return m_uStart + static_cast<uint32_t>(static_cast<uint64_t>(dMs));
    }

  private:
    double m_dPeriodMs;
    uint32_t m_uStart;
};
