// Recording the destination from inside the plug-in's waits, and writing the frames.
#include "host/frame_recorder.h"

#include "host/bmp_file.h"
#include "host/host_output.h"
#include "host/plugin_module.h"

#include <cstdio>
#include <cstring>

namespace
{

const UINT kLookMessage = WM_APP + 1;
const char kWindowClass[] = "DissolvePreviewRecorder";
// Frames beyond these are thinned out, every other one dropped, so long runs stay bounded.
const size_t kMaxFrames = 120;
const size_t kFrameMemory = 256 * 1024 * 1024;
// Long runs report how far they are every so often.
const DWORD kProgressInterval = 2000;

bool RegisterRecorderClass(WNDPROC pfnWindowProc)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = pfnWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

CFrameRecorder::CFrameRecorder(const CPageImage& destination, CBlockTracker& tracker)
    : m_destination(destination), m_tracker(tracker), m_hWnd(nullptr), m_bPosting(false),
      m_nMaxFrames(kMaxFrames), m_nStride(1), m_nFramesSeen(0), m_bLastSeenKept(false),
      m_nWaitsSeen(0), m_nMostBlocksInOneWait(0), m_dwStartTick(0), m_dwLastReportTick(0)
{
    size_t nFrameBytes = destination.GetPixelCount() * sizeof(DWORD);
    size_t nByMemory = nFrameBytes > 0 ? kFrameMemory / nFrameBytes : kMaxFrames;
    if (nByMemory < m_nMaxFrames)
        m_nMaxFrames = nByMemory < 4 ? 4 : nByMemory;
}

CFrameRecorder::~CFrameRecorder()
{
    Stop();
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
}

bool CFrameRecorder::Start(std::string& strError)
{
    if (!RegisterRecorderClass(WindowProc))
    {
        strError =
            "cannot register the recorder's window class: " + DescribeWin32Error(GetLastError());
        return false;
    }
    // A message-only window: it belongs to this thread, so the plug-in's waits dispatch to it.
    m_hWnd = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), this);
    if (m_hWnd == nullptr)
    {
        strError = "cannot create the recorder's window: " + DescribeWin32Error(GetLastError());
        return false;
    }
    GdiFlush();
    const DWORD* pBits = m_destination.GetBits();
    m_lastSeen.assign(pBits, pBits + m_destination.GetPixelCount());
    m_tracker.Update(m_lastSeen.data());
    KeepFrame();
    m_dwStartTick = GetTickCount();
    m_dwLastReportTick = m_dwStartTick;
    m_bPosting = true;
    PostMessageA(m_hWnd, kLookMessage, 0, 0);
    return true;
}

void CFrameRecorder::Stop()
{
    if (!m_bPosting)
        return;
    m_bPosting = false;
    MSG msg;
    while (PeekMessageA(&msg, m_hWnd, kLookMessage, kLookMessage, PM_REMOVE))
    {
    }
    // What the last batch copied when no wait followed it, or when the plug-in pumped nothing.
    if (LookAtDestination())
    {
        m_tracker.Update(m_lastSeen.data());
        KeepFrame();
    }
    if (!m_bLastSeenKept)
        m_frames.push_back(m_lastSeen);
}

LRESULT CALLBACK CFrameRecorder::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE)
    {
        const CREATESTRUCTA* pCreate = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    CFrameRecorder* pThis =
        reinterpret_cast<CFrameRecorder*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (uMsg == kLookMessage && pThis != nullptr)
    {
        pThis->OnLook();
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

void CFrameRecorder::OnLook()
{
    if (!m_bPosting)
        return;
    if (LookAtDestination())
    {
        ++m_nWaitsSeen;
        int nBlocks = m_tracker.Update(m_lastSeen.data());
        if (nBlocks > m_nMostBlocksInOneWait)
            m_nMostBlocksInOneWait = nBlocks;
        KeepFrame();
    }
    ReportProgress();
    // Waiting again for the next look; the plug-in takes one message per clock check.
    PostMessageA(m_hWnd, kLookMessage, 0, 0);
}

bool CFrameRecorder::LookAtDestination()
{
    GdiFlush();
    const DWORD* pBits = m_destination.GetBits();
    size_t nBytes = m_lastSeen.size() * sizeof(DWORD);
    if (std::memcmp(m_lastSeen.data(), pBits, nBytes) == 0)
        return false;
    std::memcpy(m_lastSeen.data(), pBits, nBytes);
    return true;
}

void CFrameRecorder::KeepFrame()
{
    size_t nIndex = m_nFramesSeen++;
    m_bLastSeenKept = nIndex % m_nStride == 0;
    if (!m_bLastSeenKept)
        return;
    m_frames.push_back(m_lastSeen);
    if (m_frames.size() < m_nMaxFrames)
        return;
    // Keep every other frame, the first included, and from now on every other one of the rest.
    size_t nKept = 0;
    for (size_t i = 0; i < m_frames.size(); i += 2)
        m_frames[nKept++].swap(m_frames[i]);
    m_frames.resize(nKept);
    m_nStride *= 2;
    m_bLastSeenKept = nIndex % m_nStride == 0;
}

void CFrameRecorder::ReportProgress()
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

bool CFrameRecorder::WriteFrames(const std::string& strDir, std::string& strError) const
{
    if (!CreateDirectoryA(strDir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    {
        strError = strDir + ": cannot create the folder: " + DescribeWin32Error(GetLastError());
        return false;
    }
    // Frames of an earlier, longer run would otherwise join this one's animation.
    WIN32_FIND_DATAA find;
    std::string strPattern = strDir + "\\frame_*.bmp";
    HANDLE hFind = FindFirstFileA(strPattern.c_str(), &find);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            DeleteFileA((strDir + "\\" + find.cFileName).c_str());
        } while (FindNextFileA(hFind, &find));
        FindClose(hFind);
    }
    for (size_t i = 0; i < m_frames.size(); ++i)
    {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "\\frame_%04u.bmp", static_cast<unsigned>(i));
        if (!SaveBmpFile(strDir + szName, m_frames[i].data(), m_destination.GetWidth(),
                         m_destination.GetHeight(), strError))
            return false;
    }
    return true;
}
