// Records the destination page while the plug-in pumps the host thread's messages.
#pragma once

#include "host/block_tracker.h"
#include "host/page_image.h"

#include <string>
#include <vector>

// A hidden window of the host thread keeps one posted message waiting. The plug-in dispatches it
// inside every wait, and its handler looks at the destination, the way a host's timer or paint
// handler would run there. A change since the last look means a batch was copied before this
// wait: that is one wait seen and one new frame. Identical frames are never kept.
class CFrameRecorder
{
  public:
    CFrameRecorder(const CPageImage& destination, CBlockTracker& tracker);
    ~CFrameRecorder();
    CFrameRecorder(const CFrameRecorder&) = delete;
    CFrameRecorder& operator=(const CFrameRecorder&) = delete;

    // Keeps the destination as the first frame and posts the first message.
    bool Start(std::string& strError);
    // After the call: stops posting, removes the message still waiting, keeps the last frame.
    void Stop();

    int GetWaitsSeen() const
    {
        return m_nWaitsSeen;
    }
    int GetMostBlocksInOneWait() const
    {
        return m_nMostBlocksInOneWait;
    }
    size_t GetFramesSeen() const
    {
        return m_nFramesSeen;
    }
    size_t GetFramesKept() const
    {
        return m_frames.size();
    }

    // Writes the kept frames as DIR\frame_NNNN.bmp after removing older frame files there.
    bool WriteFrames(const std::string& strDir, std::string& strError) const;

  private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnLook();
    // Returns true when the destination differs from the last look.
    bool LookAtDestination();
    void KeepFrame();
    void ReportProgress();

    const CPageImage& m_destination;
    CBlockTracker& m_tracker;
    HWND m_hWnd;
    bool m_bPosting;
    std::vector<DWORD> m_lastSeen;
    std::vector<std::vector<DWORD>> m_frames;
    size_t m_nMaxFrames;
    size_t m_nStride; // of every m_nStride distinct frames, one is kept
    size_t m_nFramesSeen;
    bool m_bLastSeenKept;
    int m_nWaitsSeen;
    int m_nMostBlocksInOneWait;
    DWORD m_dwStartTick;
    DWORD m_dwLastReportTick;
};
