// The Dissolve transition: builds the block grid, then reveals it in batches.
#include "dissolve/dissolve_renderer.h"

#include "dissolve/abort_flag.h"
#include "dissolve/block_grid.h"
#include "dissolve/block_order_index.h"
#include "dissolve/dissolve_block.h"
#include "dissolve/dissolve_random.h"
#include "dissolve/pacing_wait.h"
#include "framework/ob_array.h"
#include "framework/object_pool.h"
#include "include/dissolve_plugin.h"

#include <cstdint>

namespace
{

const INT kBlocksPerBatch = DISSOLVE_BLOCKS_PER_BATCH;
// How many draws ahead of its use a list entry is fetched. Without the prefetches a large grid
// takes about 40 % longer natively; 4 and 16 do as well as 8.
const INT kPrefetchDistance = 8;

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

LONG Saturate(int64_t nValue)
{
    if (nValue > INT32_MAX)
        return INT32_MAX;
    if (nValue < INT32_MIN)
        return INT32_MIN;
    return static_cast<LONG>(nValue);
}

// FALSE when the pool runs out; the records made so far are in the list.
BOOL BuildGrid(CObArray& list, CObjectPool& pool, INT nColumns, INT nRows, INT nBlockSize)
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
            CDissolveBlock* pBlock = new (pool) CDissolveBlock(nLeft, nTop, nRight, nBottom);
            if (pBlock == nullptr)
                return FALSE;
            list[nIndex++] = pBlock;
        }
    }
    return TRUE;
}

// The offset added here rather than by OffsetRect, which saves a call into the platform per
// block; beyond the coordinate range, the part that cannot be addressed is not copied.
void CopyBlock(const CDissolveBlock& block, const CopyTarget& target)
{
    RECT rc = block.m_rcBlock;
    if (rc.right > target.nWidth)
        rc.right = target.nWidth;
    if (rc.bottom > target.nHeight)
        rc.bottom = target.nHeight;

    rc.left = Saturate(static_cast<int64_t>(rc.left) + target.nOffsetX);
    rc.right = Saturate(static_cast<int64_t>(rc.right) + target.nOffsetX);
    rc.top = Saturate(static_cast<int64_t>(rc.top) + target.nOffsetY);
    rc.bottom = Saturate(static_cast<int64_t>(rc.bottom) + target.nOffsetY);

    BitBlt(target.hdcDest, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, target.hdcSrc,
           rc.left, rc.top, SRCCOPY);
}

// The order from an index over the list, whose entries stay in place: a taken entry is set
// to null, so whatever is left at the end is still released from the list. A batch is drawn
// before its first copy, so that the list entries and records it needs come from memory
// together rather than one miss at a time. Only another thread's click can cut a batch short;
// the draws it then leaves unused reach nothing that a later transition reads, since every
// transition seeds afresh and one nested in this one stops with it.
void RevealByIndex(CObArray& list, CBlockOrderIndex& index, const CopyTarget& target, DWORD dwDelay)
{
    if (index.GetCount() == 0)
        return;
    INT positions[kBlocksPerBatch];
    CObject* blocks[kBlocksPerBatch];
    for (;;)
    {
        if (!ShouldContinueTransition())
            return;
        INT nBatch = index.GetCount() < kBlocksPerBatch ? index.GetCount() : kBlocksPerBatch;
        // Each entry is read a few draws after its prefetch, and its record is prefetched then,
        // well before its copy. The generator's state goes back to the thread before the wait,
        // where a nested transition may draw from it.
        {
            CLocalDissolveRandom random;
            for (INT i = 0; i < nBatch + kPrefetchDistance; ++i)
            {
                if (i < nBatch)
                {
                    positions[i] = index.TakeAt(random.DrawBlockIndex(index.GetCount()));
                    __builtin_prefetch(&list[positions[i]], 1);
                }
                INT nLagging = i - kPrefetchDistance;
                if (nLagging >= 0)
                {
                    blocks[nLagging] = list.GetAt(positions[nLagging]);
                    list.SetAt(positions[nLagging], nullptr);
                    __builtin_prefetch(blocks[nLagging]);
                }
            }
        }
        INT nCopied = 0;
        // Another thread's click stops the batch before its next block.
        for (; nCopied < nBatch && ShouldContinueTransition(); ++nCopied)
        {
            CopyBlock(*static_cast<CDissolveBlock*>(blocks[nCopied]), target);
            delete blocks[nCopied];
        }
        // Taken but never shown: released like every other record.
        for (INT i = nCopied; i < nBatch; ++i)
            delete blocks[i];
        WaitAndPumpMessages(dwDelay);
        if (index.GetCount() == 0)
            return;
    }
}

// Memory that cannot be had ends the call before the first copy, and every way out releases
// what was built: the records, then their pool, then the list.
void RunTransition(const CopyTarget& target, INT nBlockSize, DWORD dwDelay)
{
    INT nColumns = CountBlocksCovering(target.nWidth, nBlockSize);
    INT nRows = CountBlocksCovering(target.nHeight, nBlockSize);
    // Nothing to build: a side of 0 by INT_MAX would otherwise walk half a billion empty rows.
    if (nColumns == 0 || nRows == 0)
        return;
    int64_t nGridBlocks = static_cast<int64_t>(nColumns) * nRows;
    // A grid that could never fit, or cannot now, fails like memory that runs out, before
    // anything is asked of the heap.
    if (!CouldGridEverFit(nGridBlocks))
        return;
    const INT nBlocks = static_cast<INT>(nGridBlocks);

    // Destroyed in reverse: the records, then their pool, then the list.
    CObArray list;
    CObjectPool pool(sizeof(CDissolveBlock), RecordsPerPoolBlock(nBlocks), alignof(CDissolveBlock));
    if (!CouldGridBeHad(nBlocks, pool))
        return;
    CBlockRecords records(list);
    if (!list.SetSize(nBlocks) || !BuildGrid(list, pool, nColumns, nRows, nBlockSize))
        return;

    // Allocated with the rest, before the first copy.
    CBlockOrderIndex index;
    if (!index.Create(list.GetSize()))
        return;
    SeedDissolveRandom(ReadCalendarClock());
    RevealByIndex(list, index, target, dwDelay);
}

} // namespace

void RunDissolveTransition(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX,
                           INT nOffsetY, INT nBlockSize, INT nDelay)
{
    CRunningTransition running;

    // A negative size covers nothing.
    CopyTarget target = {hdcDest,  hdcSrc,  nWidth > 0 ? nWidth : 0, nHeight > 0 ? nHeight : 0,
                         nOffsetX, nOffsetY};
    RunTransition(target, nBlockSize, static_cast<DWORD>(nDelay));
}
