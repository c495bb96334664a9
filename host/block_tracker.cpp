// Following the reveal block by block through one probe pixel per block.
#include "host/block_tracker.h"

CBlockTracker::CBlockTracker(const CPageImage& oldPage, const CPageImage& newPage, int nBlockSize)
    : m_nBlocks(0), m_nVisible(0), m_nSeen(0)
{
    GdiFlush();
    const int nWidth = newPage.GetWidth();
    const int nHeight = newPage.GetHeight();
    const DWORD* pOld = oldPage.GetBits();
    const DWORD* pNew = newPage.GetBits();
    for (int nTop = 0; nTop < nHeight; nTop += nBlockSize)
    {
        for (int nLeft = 0; nLeft < nWidth; nLeft += nBlockSize)
        {
            ++m_nBlocks;
            int nBottom = nTop + nBlockSize < nHeight ? nTop + nBlockSize : nHeight;
            int nRight = nLeft + nBlockSize < nWidth ? nLeft + nBlockSize : nWidth;
            bool bFound = false;
            for (int y = nTop; y < nBottom && !bFound; ++y)
            {
                for (int x = nLeft; x < nRight && !bFound; ++x)
                {
                    size_t nPixel = static_cast<size_t>(y) * nWidth + x;
                    if (((pOld[nPixel] ^ pNew[nPixel]) & 0x00FFFFFF) != 0)
                    {
                        m_pending.push_back({nPixel, pNew[nPixel] & 0x00FFFFFF});
                        bFound = true;
                    }
                }
            }
            if (bFound)
                ++m_nVisible;
        }
    }
}

int CBlockTracker::Update(const DWORD* pDestination)
{
    int nNew = 0;
    size_t i = 0;
    while (i < m_pending.size())
    {
        if ((pDestination[m_pending[i].nPixel] & 0x00FFFFFF) == m_pending[i].dwNew)
        {
            m_pending[i] = m_pending.back();
            m_pending.pop_back();
            ++nNew;
        }
        else
            ++i;
    }
    m_nSeen += nNew;
    return nNew;
}
