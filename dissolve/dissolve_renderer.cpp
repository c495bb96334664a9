// The Dissolve transition: builds the block grid, then reveals it in batches.
#include "dissolve/dissolve_renderer.h"

#include "dissolve/abort_flag.h"
#include "dissolve/block_order_index.h"
#include "dissolve/dissolve_block.h"
#include "dissolve/dissolve_random.h"
#include "dissolve/pacing_wait.h"
#include "framework/ob_array.h"
#include "framework/object_pool.h"
#include "plugin/transition_settings.h"

#include <climits>
#include <cstdint>

namespace
{

const INT kBlocksPerBatch = 100;
const INT kRecordsPerPoolBlock = 4096;
// How many draws ahead of its use a list entry is fetched.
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

// How the offset is applied: by the platform's OffsetRect, as the reference does, or by the
// same sums computed here, which saves a call into the platform per block.
enum class EOffset
{
    kOffsetRect,
    kInline,
};

void CopyBlock(const CDissolveBlock& block, const CopyTarget& target, EOffset offset)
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
    bool bInRange = nLeft == Saturate(nLeft) && nRight == Saturate(nRight) &&
                    nTop == Saturate(nTop) && nBottom == Saturate(nBottom);
    if (bInRange && offset == EOffset::kOffsetRect)
    {
        OffsetRect(&rc, target.nOffsetX, target.nOffsetY);
    }
    else
    {
        // Beyond the coordinate range, the part that cannot be addressed is not copied.
        rc.left = Saturate(nLeft);
        rc.right = Saturate(nRight);
        rc.top = Saturate(nTop);
        rc.bottom = Saturate(nBottom);
    }

    BitBlt(target.hdcDest, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, target.hdcSrc,
           rc.left, rc.top, SRCCOPY);
}

// The reference reveal, step by step: a drawn entry is removed from the list and every later
// one moves down a place, so each removal costs O(N).
void RevealByListRemoval(CObArray& list, const CopyTarget& target, DWORD dwDelay)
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
            CopyBlock(*static_cast<CDissolveBlock*>(pBlock), target, EOffset::kOffsetRect);
            delete pBlock;
            list.RemoveAt(nIndex);
        }
        WaitAndPumpMessages(dwDelay);
        if (list.GetSize() == 0)
            return;
    }
}

// The same order from an index over the list, whose entries stay in place: a taken entry is set
// to null, so whatever is left at the end is still released from the list. A batch is drawn
// before its first copy, so that the list entries and records it needs come from memory
// together rather than one miss at a time. Only another thread can clear the flag inside a
// batch; the draws it then leaves unused reach nothing that a later transition reads, since
// every transition seeds afresh and one nested in this one stops with it.
void RevealByIndex(CObArray& list, CBlockOrderIndex& index, const CopyTarget& target, DWORD dwDelay)
{
    if (index.GetCount() == 0)
        return;
    INT positions[kBlocksPerBatch];
    CObject* blocks[kBlocksPerBatch];
    for (;;)
    {
        if (!g_bContinueTransition)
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
        for (; nCopied < nBatch && g_bContinueTransition; ++nCopied)
        {
            CopyBlock(*static_cast<CDissolveBlock*>(blocks[nCopied]), target, EOffset::kInline);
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

enum class ERevealOrder
{
    kByIndex,
    kByListRemoval,
};

// Memory that cannot be had ends the call before the first copy, and every way out releases
// what was built: the records, then their pool, then the list.
void RunTransition(const CopyTarget& target, const TransitionSettings& settings, ERevealOrder order)
{
    INT nColumns = CountSteps(target.nWidth, settings.nBlockSize);
    INT nRows = CountSteps(target.nHeight, settings.nBlockSize);
    int64_t nBlocks = static_cast<int64_t>(nColumns) * nRows;
    // A count the list cannot hold fails like memory that runs out.
    if (nBlocks > INT_MAX)
        return;

    // Destroyed in reverse: the records, then their pool, then the list.
    CObArray list;
    CObjectPool pool(sizeof(CDissolveBlock),
                     nBlocks < kRecordsPerPoolBlock ? static_cast<size_t>(nBlocks)
                                                    : static_cast<size_t>(kRecordsPerPoolBlock),
                     alignof(CDissolveBlock));
    CBlockRecords records(list);
    if (!list.SetSize(static_cast<INT>(nBlocks)) ||
        !BuildGrid(list, pool, nColumns, nRows, settings.nBlockSize))
        return;

    if (order == ERevealOrder::kByListRemoval)
    {
        SeedDissolveRandom(ReadCalendarClock());
        RevealByListRemoval(list, target, static_cast<DWORD>(settings.nDelay));
        return;
    }
    // Allocated with the rest, before the first copy.
    CBlockOrderIndex index;
    if (!index.Create(list.GetSize()))
        return;
    SeedDissolveRandom(ReadCalendarClock());
    RevealByIndex(list, index, target, static_cast<DWORD>(settings.nDelay));
}

void RunTransitionCall(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX, INT nOffsetY,
                       LPCSTR pszSettings, ERevealOrder order)
{
    CTransitionNesting nesting;
    TransitionSettings settings = ParseTransitionSettings(pszSettings);

    // A negative size covers nothing.
    CopyTarget target = {hdcDest,  hdcSrc,  nWidth > 0 ? nWidth : 0, nHeight > 0 ? nHeight : 0,
                         nOffsetX, nOffsetY};
    RunTransition(target, settings, order);
}

} // namespace

void RunDissolveTransition(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight, INT nOffsetX,
                           INT nOffsetY, LPCSTR pszSettings)
{
    RunTransitionCall(hdcDest, hdcSrc, nWidth, nHeight, nOffsetX, nOffsetY, pszSettings,
                      ERevealOrder::kByIndex);
}

void RunDissolveTransitionByListRemoval(HDC hdcDest, HDC hdcSrc, INT nWidth, INT nHeight,
                                        INT nOffsetX, INT nOffsetY, LPCSTR pszSettings)
{
    RunTransitionCall(hdcDest, hdcSrc, nWidth, nHeight, nOffsetX, nOffsetY, pszSettings,
                      ERevealOrder::kByListRemoval);
}
