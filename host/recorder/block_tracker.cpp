// Following the reveal block by block through one probe pixel per block.
#include "host/recorder/block_tracker.h"

#include <algorithm>

namespace
{

const uint32_t kColourMask = 0x00FFFFFF;

} // namespace

CBlockTracker::CBlockTracker(const uint32_t* pOld, const uint32_t* pNew, int nWidth, int nHeight,
                             int nBlockSize)
    : m_pNew(pNew), m_nWidth(nWidth), m_nHeight(nHeight), m_nBlockSize(nBlockSize),
      m_nColumns((nWidth + nBlockSize - 1) / nBlockSize),
      m_nRows((nHeight + nBlockSize - 1) / nBlockSize), m_nBlocks(m_nColumns * m_nRows),
      m_nVisible(0), m_nSeen(0), m_nMostInOneWait(0), m_nWaitsSeen(0), m_llLooks(0)
{
    m_probes.assign(static_cast<size_t>(m_nBlocks), kNoProbe);
    for (int nRow = 0; nRow < m_nRows; ++nRow)
    {
        const int nTop = nRow * nBlockSize;
        const int nBottom = std::min(nTop + nBlockSize, nHeight);
        for (int nColumn = 0; nColumn < m_nColumns; ++nColumn)
        {
            const int nLeft = nColumn * nBlockSize;
            const int nRight = std::min(nLeft + nBlockSize, nWidth);
            int64_t& probe = m_probes[static_cast<size_t>(nRow) * m_nColumns + nColumn];
            for (int y = nTop; y < nBottom && probe == kNoProbe; ++y)
            {
                for (int x = nLeft; x < nRight; ++x)
                {
                    const int64_t llPixel = static_cast<int64_t>(y) * nWidth + x;
                    if (((pOld[llPixel] ^ pNew[llPixel]) & kColourMask) != 0)
                    {
                        probe = llPixel;
                        break;
                    }
                }
            }
            if (probe != kNoProbe)
                ++m_nVisible;
        }
    }
}

void CBlockTracker::Follow(const CopyLog& log)
{
    // Per wait (the last entry: after the call), the blocks it saw and whether a copy came first.
    std::vector<int> seenInWait(log.waits.size() + 1, 0);
    std::vector<bool> copied(log.waits.size() + 1, false);
    for (const LoggedCopy& copy : log.copies)
    {
        int nLeft, nTop, nRight, nBottom;
        if (!ClipCopy(copy, m_nWidth, m_nHeight, nLeft, nTop, nRight, nBottom))
            continue;
        const int64_t llShift =
            static_cast<int64_t>(copy.ySrc - copy.y) * m_nWidth + (copy.xSrc - copy.x);
        const size_t nWait =
            std::min(static_cast<size_t>(std::max(copy.nWait, 0)), log.waits.size());
        copied[nWait] = true;
        for (int nRow = nTop / m_nBlockSize; nRow <= (nBottom - 1) / m_nBlockSize; ++nRow)
        {
            for (int nColumn = nLeft / m_nBlockSize; nColumn <= (nRight - 1) / m_nBlockSize;
                 ++nColumn)
            {
                ++m_llLooks;
                int64_t& probe = m_probes[static_cast<size_t>(nRow) * m_nColumns + nColumn];
                if (probe == kNoProbe)
                    continue;
                const int x = static_cast<int>(probe % m_nWidth);
                const int y = static_cast<int>(probe / m_nWidth);
                if (x < nLeft || x >= nRight || y < nTop || y >= nBottom ||
                    ((m_pNew[probe + llShift] ^ m_pNew[probe]) & kColourMask) != 0)
                    continue;
                probe = kNoProbe;
                ++m_nSeen;
                ++seenInWait[nWait];
            }
        }
    }
    for (size_t w = 0; w < log.waits.size(); ++w)
    {
        if (copied[w])
            ++m_nWaitsSeen;
        m_nMostInOneWait = std::max(m_nMostInOneWait, seenInWait[w]);
    }
}

void CBlockTracker::LookAt(const uint32_t* pPage)
{
    for (int64_t& probe : m_probes)
    {
        ++m_llLooks;
        if (probe != kNoProbe && ((pPage[probe] ^ m_pNew[probe]) & kColourMask) == 0)
        {
            probe = kNoProbe;
            ++m_nSeen;
        }
    }
}
