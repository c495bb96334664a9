// Sampling the destination on its own thread, on the effect's clock.
#include "host/frame_sampler.h"

#include "host/error_text.h"

#include <cmath>
#include <cstring>

namespace
{

const size_t kFrameMemory = 256 * 1024 * 1024;

} // namespace

CFrameSampler::CFrameSampler(const CPageImage& destination, int nFramesPerSecond)
    : m_destination(destination), m_hThread(nullptr), m_hStopEvent(nullptr), m_clock(),
      m_dFirstIntervalMs(1000.0 / nFramesPerSecond), m_dIntervalMs(m_dFirstIntervalMs),
      m_dEndMs(0.0), m_nSamples(0), m_nMaxFrames(0)
{
    size_t nFrameBytes = destination.GetPixelCount() * sizeof(DWORD);
    m_nMaxFrames = nFrameBytes > 0 ? kFrameMemory / nFrameBytes : 4;
    if (m_nMaxFrames < 4)
        m_nMaxFrames = 4;
}

CFrameSampler::~CFrameSampler()
{
    Stop();
    if (m_hStopEvent != nullptr)
        CloseHandle(m_hStopEvent);
}

bool CFrameSampler::Start(std::string& strError)
{
    m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_hStopEvent == nullptr)
    {
        strError = "cannot create the sampler's event: " + DescribeWin32Error(GetLastError());
        return false;
    }
    GdiFlush();
    const DWORD* pBits = m_destination.GetBits();
    m_frames.push_back({0.0, std::vector<DWORD>(pBits, pBits + m_destination.GetPixelCount())});
    m_clock.Restart();
    m_hThread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
    if (m_hThread == nullptr)
    {
        strError = "cannot start the sampler's thread: " + DescribeWin32Error(GetLastError());
        return false;
    }
    return true;
}

void CFrameSampler::Stop()
{
    if (m_hThread == nullptr)
        return;
    m_dEndMs = m_clock.ElapsedMs();
    SetEvent(m_hStopEvent);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    GdiFlush();
    Sample(m_dEndMs);
}

DWORD WINAPI CFrameSampler::ThreadProc(LPVOID pvParameter)
{
    static_cast<CFrameSampler*>(pvParameter)->Run();
    return 0;
}

void CFrameSampler::Run()
{
    // Samples fall on the grid start + k * interval; a late sample skips to the next point.
    long long llNext = 1;
    for (;;)
    {
        double dNow = m_clock.ElapsedMs();
        double dDue = static_cast<double>(llNext) * m_dIntervalMs;
        // Rounded up: a wait rounded down to 0 would sample ahead of the rate.
        DWORD dwWait = dDue > dNow ? static_cast<DWORD>(std::ceil(dDue - dNow)) : 0;
        if (WaitForSingleObject(m_hStopEvent, dwWait) != WAIT_TIMEOUT)
            return;
        dNow = m_clock.ElapsedMs();
        ++m_nSamples;
        Sample(dNow);
        llNext = static_cast<long long>(m_clock.ElapsedMs() / m_dIntervalMs) + 1;
    }
}

void CFrameSampler::Sample(double dTimeMs)
{
    // The plug-in writes these bits on the host thread meanwhile; a frame may catch a block
    // half copied, which the next frame completes.
    const DWORD* pBits = m_destination.GetBits();
    const size_t nPixels = m_destination.GetPixelCount();
    if (std::memcmp(m_frames.back().pixels.data(), pBits, nPixels * sizeof(DWORD)) == 0)
        return;
    m_frames.push_back({dTimeMs, std::vector<DWORD>(pBits, pBits + nPixels)});
    if (m_frames.size() >= m_nMaxFrames)
        Thin();
}

void CFrameSampler::Thin()
{
    // Keep the first frame and every other one after it; a dropped frame's time goes to the one
    // before, which then shows longer.
    size_t nKept = 1;
    for (size_t i = 2; i < m_frames.size(); i += 2)
        std::swap(m_frames[nKept++], m_frames[i]);
    m_frames.resize(nKept);
    m_dIntervalMs *= 2.0;
}
