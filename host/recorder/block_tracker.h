// Which blocks of the plug-in's grid came to show the new page, and in which wait, read from the
// log of the module's copies after the call.
#pragma once

#include "host/recorder/copy_log.h"

#include <cstdint>
#include <vector>

// Each block is judged by one pixel where the old and the new page differ: the plug-in copies a
// block whole, so that pixel shows the new page exactly when a copy put the new page's pixel
// there. Blocks that look the same on both pages cannot be seen and are counted apart.
class CBlockTracker
{
  public:
    // Pixels 0x00RRGGBB, top-down rows; the top byte is ignored.
    CBlockTracker(const uint32_t* pOld, const uint32_t* pNew, int nWidth, int nHeight,
                  int nBlockSize);

    // Follows the copies in order. A copy made before wait w is seen by that wait; copies after
    // the last wait are seen after the call. The work is one look per block a copy covers.
    void Follow(const CopyLog& log);
    // Or, once, from a page as it shows after the call: the blocks whose probe shows the new page.
    void LookAt(const uint32_t* pPage);

    int GetBlockCount() const
    {
        return m_nBlocks;
    }
    int GetVisibleCount() const
    {
        return m_nVisible;
    }
    int GetSeenCount() const
    {
        return m_nSeen;
    }
    int GetMostBlocksInOneWait() const
    {
        return m_nMostInOneWait;
    }
    // Waits that followed at least one copy.
    int GetWaitsSeen() const
    {
        return m_nWaitsSeen;
    }

  private:
    static constexpr int64_t kNoProbe = -1;

    const uint32_t* m_pNew;
    int m_nWidth;
    int m_nHeight;
    int m_nBlockSize;
    int m_nColumns;
    int m_nRows;
    std::vector<int64_t> m_probes; // per block: its probe pixel, or kNoProbe (unseeable or seen)
    int m_nBlocks;
    int m_nVisible;
    int m_nSeen;
    int m_nMostInOneWait;
    int m_nWaitsSeen;
    long long m_llLooks; // blocks looked at, one per block a copy covers
};
