// Milliseconds on the performance counter, from a start the owner sets.
#pragma once

#include <windows.h>

class CStopwatch
{
  public:
    // Started at construction.
    CStopwatch() : m_liFrequency(), m_liStart()
    {
        QueryPerformanceFrequency(&m_liFrequency);
        Restart();
    }

    void Restart()
    {
        QueryPerformanceCounter(&m_liStart);
    }

    // Reads only what Restart wrote, so other threads may ask while no one restarts it.
    double ElapsedMs() const
    {
        LARGE_INTEGER liNow;
        QueryPerformanceCounter(&liNow);
        return 1000.0 * static_cast<double>(liNow.QuadPart - m_liStart.QuadPart) /
               static_cast<double>(m_liFrequency.QuadPart);
    }

  private:
    LARGE_INTEGER m_liFrequency;
    LARGE_INTEGER m_liStart;
};
