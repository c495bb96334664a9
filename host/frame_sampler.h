// Samples the destination page at a fixed rate on a thread of its own, whatever the plug-in does.
#pragma once

#include "host/page_image.h"
#include "host/stopwatch.h"

#include <windows.h>

#include <string>
#include <vector>

struct SampledFrame
{
    double dTimeMs; // since the start of the call; the frame shows from then to the next one
    std::vector<DWORD> pixels;
};

// With a delay of 0 the plug-in pumps no messages, so the host cannot look from its own thread;
// the sampler reads the DIB section's bits from another thread meanwhile. A frame is kept when
// the destination has changed since the last one kept. Past a memory bound every other frame is
// dropped and the rate halved, so that long runs stay bounded; each frame keeps its time.
class CFrameSampler
{
  public:
    CFrameSampler(const CPageImage& destination, int nFramesPerSecond);
    ~CFrameSampler();
    CFrameSampler(const CFrameSampler&) = delete;
    CFrameSampler& operator=(const CFrameSampler&) = delete;

    // Keeps the destination as the frame at time 0 and starts sampling; call just before the
    // transition.
    bool Start(std::string& strError);
    // Call just after the transition: stops sampling and keeps the destination as it is now,
    // at the end time, if it changed since the last frame.
    void Stop();

    const std::vector<SampledFrame>& GetFrames() const
    {
        return m_frames;
    }
    double GetEndTimeMs() const
    {
        return m_dEndMs;
    }
    int GetSamplesTaken() const
    {
        return m_nSamples;
    }
    double GetIntervalMs() const
    {
        return m_dIntervalMs;
    }
    bool WasThinned() const
    {
        return m_dIntervalMs > m_dFirstIntervalMs;
    }

  private:
    static DWORD WINAPI ThreadProc(LPVOID pvParameter);
    void Run();
    // Keeps the destination as a frame at the given time when it changed.
    void Sample(double dTimeMs);
    void Thin();

    const CPageImage& m_destination;
    HANDLE m_hThread;
    HANDLE m_hStopEvent;
    CStopwatch m_clock; // the effect's clock, from the start of the call
    double m_dFirstIntervalMs;
    double m_dIntervalMs;
    double m_dEndMs;
    int m_nSamples;
    size_t m_nMaxFrames;
    std::vector<SampledFrame> m_frames; // the thread's alone while it runs
};
