// Which blocks of the plug-in's grid the destination shows from the new page.
#pragma once

#include "host/page_image.h"

#include <vector>

// Each block is judged by one pixel where the old and the new page differ: the plug-in copies a
// block whole, so that pixel shows the new page exactly when the block has been copied. Blocks
// that look the same on both pages cannot be seen and are counted apart.
class CBlockTracker
{
  public:
    CBlockTracker(const CPageImage& oldPage, const CPageImage& newPage, int nBlockSize);

    // Looks at the destination; returns how many blocks it shows from the new page for the first
    // time.
    int Update(const DWORD* pDestination);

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

  private:
    struct Probe
    {
        size_t nPixel;
        DWORD dwNew;
    };

    std::vector<Probe> m_pending; // blocks not yet seen, one probe each
    int m_nBlocks;
    int m_nVisible;
    int m_nSeen;
};
