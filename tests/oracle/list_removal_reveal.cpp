// The reference reveal, step by step: ordered removals from the list, OffsetRect per block.
#include "tests/oracle/list_removal_reveal.h"

#include "dissolve/abort_flag.h"
#include "dissolve/block_grid.h"
#include "dissolve/dissolve_block.h"
#include "dissolve/dissolve_random.h"
#include "dissolve/pacing_wait.h"
#include "framework/ob_array.h"
#include "framework/object_pool.h"
#include "include/dissolve_plugin.h"
#include "platform/sim/sim_test_api.h"
#include "tests/oracle/reference_steps.h"

#include <algorithm>
#include <cstdint>

namespace
{

const INT kBlocksPerBatch = DISSOLVE_BLOCKS_PER_BATCH;

// Deletes the records still in the list on every way out; removed places hold null.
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

// The grid in row-major order, each block already clipped to the page; FALSE when a record cannot
// be had.
BOOL BuildClippedGrid(CObArray& list, CObjectPool& pool, INT nWidth, INT nHeight, INT nBlockSize)
{
    INT nIndex = 0;
    for (int64_t nTop = 0; nTop < nHeight; nTop += nBlockSize)
    {
        for (int64_t nLeft = 0; nLeft < nWidth; nLeft += nBlockSize)
        {
            int64_t nRight = std::min<int64_t>(nLeft + nBlockSize, nWidth);
            int64_t nBottom = std::min<int64_t>(nTop + nBlockSize, nHeight);
            CDissolveBlock* pBlock =
                new (pool) CDissolveBlock(static_cast<LONG>(nLeft), static_cast<LONG>(nTop),
                                          static_cast<LONG>(nRight), static_cast<LONG>(nBottom));
            if (pBlock == nullptr)
                return FALSE;
            list[nIndex++] = pBlock;
        }
    }
    return TRUE;
}

void CopyBlock(const CDissolveBlock& block, HDC hdcDest, HDC hdcSrc, INT nOffsetX, INT nOffsetY)
{
    RECT rc = block.m_rcBlock;
    OffsetRect(&rc, nOffsetX, nOffsetY);
    BitBlt(hdcDest, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hdcSrc, rc.left,
           rc.top, SRCCOPY);
}

} // namespace

void RunListRemovalReveal(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX,
                          INT nOffsetY, INT nBlockSize, INT nDelay)
{
    CRunningTransition running;
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    int64_t nBlocks = static_cast<int64_t>(CountBlocksCovering(nWidth, nBlockSize)) *
                      CountBlocksCovering(nHeight, nBlockSize);
    if (nBlocks == 0 || nBlocks > INT32_MAX)
        return;

    // Destroyed in reverse: the records, then their pool, then the list.
    CObArray list;
    CObjectPool pool(sizeof(CDissolveBlock), 4096, alignof(CDissolveBlock));
    CBlockRecords records(list);
    if (!list.SetSize(static_cast<INT>(nBlocks)) ||
        !BuildClippedGrid(list, pool, nWidth, nHeight, nBlockSize))
        return;

    SeedDissolveRandom(ReadCalendarClock());
    // The entries not yet shown are the first nRemaining of the list.
    INT nRemaining = list.GetSize();
    for (;;)
    {
        if (!ShouldContinueTransition())
            return;
        for (INT nBatch = 0; nBatch < kBlocksPerBatch; ++nBatch)
        {
            if (nRemaining == 0 || !ShouldContinueTransition())
                break;
            INT nIndex = DrawBlockIndex(nRemaining);
            CObject* pBlock = list.GetAt(nIndex);
            CopyBlock(*static_cast<CDissolveBlock*>(pBlock), hdcDest, hdcSrc, nOffsetX, nOffsetY);
            delete pBlock;
            RemoveListEntry(list, nIndex, nRemaining);
            --nRemaining;
        }
        WaitAndPumpMessages(static_cast<DWORD>(nDelay));
        if (nRemaining == 0)
            return;
    }
}
