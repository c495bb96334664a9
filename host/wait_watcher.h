// Looks at the destination page in each of the plug-in's waits on the host thread.
#pragma once

#include "host/block_tracker.h"
#include "host/page_image.h"

#include <string>
#include <vector>

// A hidden window of the host thread keeps one posted message waiting. The plug-in dispatches it
// inside every wait, and its handler looks at the destination, the way a host's timer or paint
// handler would run there. A change since the last look means a batch was copied before this
// wait: that is one wait seen. With a delay of 0 the plug-in pumps nothing and no wait is seen.
class CWaitWatcher
{
  public:
    CWaitWatcher(const CPageImage& destination, CBlockTracker& tracker);
    ~CWaitWatcher();
    CWaitWatcher(const CWaitWatcher&) = delete;
    CWaitWatcher& operator=(const CWaitWatcher&) = delete;

    // Takes the destination as it is and posts the first message.
    bool Start(std::string& strError);
    // After the call: stops posting, removes the message still waiting, looks a last time.
    void Stop();

    int GetWaitsSeen() const
    {
        return m_nWaitsSeen;
    }
    int GetMostBlocksInOneWait() const
    {
        return m_nMostBlocksInOneWait;
    }

  private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnLook();
    // Returns true when the destination differs from the last look.
    bool LookAtDestination();
    void ReportProgress();

    const CPageImage& m_destination;
    CBlockTracker& m_tracker;
    HWND m_hWnd;
    bool m_bPosting;
    std::vector<DWORD> m_lastSeen;
    int m_nWaitsSeen;
    int m_nMostBlocksInOneWait;
    DWORD m_dwStartTick;
    DWORD m_dwLastReportTick;
};
