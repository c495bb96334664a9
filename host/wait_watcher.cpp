// Watching the destination from inside the plug-in's waits: waits seen and blocks per wait.
#include "host/wait_watcher.h"

#include "host/error_text.h"
#include "host/host_output.h"
#include "host/window_class.h"

#include <cstring>

namespace
{

const UINT kLookMessage = WM_APP + 1;
const wchar_t kWindowClass[] = L"DissolvePreviewWaitWatcher";
// Long runs report how far they are every so often.
const DWORD kProgressInterval = 2000;

} // namespace

CWaitWatcher::CWaitWatcher(const CPageImage& destination, CBlockTracker& tracker)
    : m_destination(destination), m_tracker(tracker), m_hWnd(nullptr), m_bPosting(false),
      m_nWaitsSeen(0), m_nMostBlocksInOneWait(0), m_dwStartTick(0), m_dwLastReportTick(0)
{
}

CWaitWatcher::~CWaitWatcher()
{
    Stop();
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
}

bool CWaitWatcher::Start(std::string& strError)
{
    DWORD dwError = RegisterHostWindowClass(kWindowClass, WindowProc);
    if (dwError != ERROR_SUCCESS)
    {
        strError = "cannot register the watcher's window class: " + DescribeWin32Error(dwError);
        return false;
    }
    // A message-only window: it belongs to this thread, so the plug-in's waits dispatch to it.
    m_hWnd = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), this);
    if (m_hWnd == nullptr)
    {
        strError = "cannot create the watcher's window: " + DescribeWin32Error(GetLastError());
        return false;
    }
    GdiFlush();
    const DWORD* pBits = m_destination.GetBits();
    m_lastSeen.assign(pBits, pBits + m_destination.GetPixelCount());
    m_tracker.Update(m_lastSeen.data());
    m_dwStartTick = GetTickCount();
    m_dwLastReportTick = m_dwStartTick;
    m_bPosting = true;
    PostMessageW(m_hWnd, kLookMessage, 0, 0);
    return true;
}

void CWaitWatcher::Stop()
{
    if (!m_bPosting)
        return;
    m_bPosting = false;
    MSG msg;
    while (PeekMessageW(&msg, m_hWnd, kLookMessage, kLookMessage, PM_REMOVE))
    {
    }
    // What the last batch copied when no wait followed it, or when the plug-in pumped nothing.
    if (LookAtDestination())
        m_tracker.Update(m_lastSeen.data());
}

LRESULT CALLBACK CWaitWatcher::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE)
    {
        const CREATESTRUCTW* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    CWaitWatcher* pThis = reinterpret_cast<CWaitWatcher*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (uMsg == kLookMessage && pThis != nullptr)
    {
        pThis->OnLook();
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void CWaitWatcher::OnLook()
{
    if (!m_bPosting)
        return;
    if (LookAtDestination())
    {
        ++m_nWaitsSeen;
        int nBlocks = m_tracker.Update(m_lastSeen.data());
        if (nBlocks > m_nMostBlocksInOneWait)
            m_nMostBlocksInOneWait = nBlocks;
    }
    ReportProgress();
    // Waiting again for the next look; the plug-in takes one message per clock check.
    PostMessageW(m_hWnd, kLookMessage, 0, 0);
}

bool CWaitWatcher::LookAtDestination()
{
    GdiFlush();
    const DWORD* pBits = m_destination.GetBits();
    size_t nBytes = m_lastSeen.size() * sizeof(DWORD);
    if (std::memcmp(m_lastSeen.data(), pBits, nBytes) == 0)
        return false;
    std::memcpy(m_lastSeen.data(), pBits, nBytes);
    return true;
}

void CWaitWatcher::ReportProgress()
{
    DWORD dwNow = GetTickCount();
    if (dwNow - m_dwLastReportTick < kProgressInterval)
        return;
    m_dwLastReportTick = dwNow;
    int nVisible = m_tracker.GetVisibleCount();
    int nPercent = nVisible > 0 ? static_cast<int>(100LL * m_tracker.GetSeenCount() / nVisible) : 0;
    PrintError("playing: " + std::to_string(nPercent) + "% of the blocks after " +
               std::to_string((dwNow - m_dwStartTick) / 1000) + " s, " +
               std::to_string(m_nWaitsSeen) + " waits");
}
