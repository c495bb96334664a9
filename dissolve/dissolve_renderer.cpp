// The Dissolve transition: builds the block grid, then reveals it in batches.
#include "dissolve/dissolve_renderer.h"

#include "dissolve/abort_flag.h"
#include "dissolve/calendar_clock.h"
#include "dissolve/dissolve_block.h"
#include "dissolve/dissolve_random.h"
#include "dissolve/pacing_wait.h"
#include "framework/allocator.h"
#include "framework/ob_array.h"
#include "plugin/transition_settings.h"

#include <climits>
#include <cstdint>

namespace
{

const INT kBlocksPerBatch = 100;

struct CopyTarget
{
    HDC hdcDest;
    HDC hdcSrc;
    INT nWidth;
    INT nHeight;
    INT nOffsetX;
    INT nOffsetY;
};

// Deletes the records still in the list on every way out; the list frees its own storage.
class CBlockRecords
{
  public:
    explicit CBlockRecords(CObArray& list) : m_list(list) {}
    ~CBlockRecords()
    {
        for (INT i = 0; i < m_list.GetSize(); ++i)
            delete m_list.GetAt(i);
    }

    CBlockRecords(const CBlockRecords&) = delete;
    CBlockRecords& operator=(const CBlockRecords&) = delete;

  private:
    CObArray& m_list;
};

// Blocks of nBlockSize that cover nSize pixels, the last one partial.
INT CountSteps(INT nSize, INT nBlockSize)
{
    return nSize / nBlockSize + (nSize % nBlockSize != 0 ? 1 : 0);
}

LONG Saturate(int64_t nValue)
{
    if (nValue > INT32_MAX)
        return INT32_MAX;
    if (nValue < INT32_MIN)
        return INT32_MIN;
    return static_cast<LONG>(nValue);
}

void BuildGrid(CObArray& list, INT nColumns, INT nRows, INT nBlockSize)
{
    INT nIndex = 0;
    for (INT nRow = 0; nRow < nRows; ++nRow)
    {
        // Below the size, so these never overflow; the far edges may, and stop at INT32_MAX.
        LONG nTop = nRow * nBlockSize;
        LONG nBottom = Saturate(static_cast<int64_t>(nTop) + nBlockSize);
        for (INT nColumn = 0; nColumn < nColumns; ++nColumn)
        {
            LONG nLeft = nColumn * nBlockSize;
            LONG nRight = Saturate(static_cast<int64_t>(nLeft) + nBlockSize);
            list[nIndex++] = new CDissolveBlock(nLeft, nTop, nRight, nBottom);
        }
    }
}

void CopyBlock(const CDissolveBlock& block, const CopyTarget& target)
{
    RECT rc = block.m_rcBlock;
    if (rc.right > target.nWidth)
        rc.right = target.nWidth;
    if (rc.bottom > target.nHeight)
        rc.bottom = target.nHeight;

    int64_t nLeft = static_cast<int64_t>(rc.left) + target.nOffsetX;
    int64_t nRight = static_cast<int64_t>(rc.right) + target.nOffsetX;
    int64_t nTop = static_cast<int64_t>(rc.top) + target.nOffsetY;
    int64_t nBottom = static_cast<int64_t>(rc.bottom) + target.nOffsetY;
    if (nLeft == Saturate(nLeft) && nRight == Saturate(nRight) && nTop == Saturate(nTop) &&
        nBottom == Saturate(nBottom))
    {
        OffsetRect(&rc, target.nOffsetX, target.nOffsetY);
    }
    else
    {
        // Beyond the coordinate range: the part that cannot be addressed is not copied.
        rc.left = Saturate(nLeft);
        rc.right = Saturate(nRight);
        rc.top = Saturate(nTop);
        rc.bottom = Saturate(nBottom);
    }

    BitBlt(target.hdcDest, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, target.hdcSrc,
           rc.left, rc.top, SRCCOPY);
}

// Copies, deletes and removes the block at a drawn position, up to 100 per batch, with a wait
// after every batch, until the list is empty or the flag is found clear.
void RevealBlocks(CObArray& list, const CopyTarget& target, DWORD dwDelay)
{
    if (list.GetSize() == 0)
        return;
    for (;;)
    {
        if (!g_bContinueTransition)
            return;
        for (INT nBatch = 0; nBatch < kBlocksPerBatch; ++nBatch)
        {
            if (list.GetSize() == 0 || !g_bContinueTransition)
                break;
            INT nIndex = DrawBlockIndex(list.GetSize());
            CObject* pBlock = list.GetAt(nIndex);
            CopyBlock(*static_cast<CDissolveBlock*>(pBlock), target);
            delete pBlock;
            list.RemoveAt(nIndex);
        }
        WaitAndPumpMessages(dwDelay);
        if (list.GetSize() == 0)
            return;
    }
}

void RunTransition(const CopyTarget& target, const TransitionSettings& settings)
{
    INT nColumns = CountSteps(target.nWidth, settings.nBlockSize);
    INT nRows = CountSteps(target.nHeight, settings.nBlockSize);
    int64_t nBlocks = static_cast<int64_t>(nColumns) * nRows;
    // A count the list cannot hold fails like memory that runs out.
    if (nBlocks > INT_MAX)
        ThrowMemoryException();

    CObArray list;
    CBlockRecords records(list);
    list.SetSize(static_cast<INT>(nBlocks));
    BuildGrid(list, nColumns, nRows, settings.nBlockSize);

    SeedDissolveRandom(ReadCalendarClock());
    RevealBlocks(list, target, static_cast<DWORD>(settings.nDelay));
}

} // namespace

void RunDissolveTransition(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX,
                           INT nOffsetY, LPCSTR pszSettings)
{
    CTransitionNesting nesting;
    TransitionSettings settings = ParseTransitionSettings(pszSettings);

    // A negative size covers nothing.
    CopyTarget target = {hdcDest,  hdcSrc,  nWidth > 0 ? nWidth : 0, nHeight > 0 ? nHeight : 0,
                         nOffsetX, nOffsetY};
    try
    {
        RunTransition(target, settings);
    }
    catch (const CMemoryException&)
    {
        // Nothing was copied yet, and the records and the list are released by now.
    }
}
