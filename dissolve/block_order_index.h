// Which grid positions are not yet shown, as an order-statistic index: the k-th remaining
// position in list order is found and removed in O(log N), so the reveal draws exactly as the
// ordered list would without moving its entries.
#pragma once

#include "platform/windows_api.h"

#include <cstddef>
#include <cstdint>

class CBlockOrderIndex
{
  public:
    // Empty until Create fills it.
    CBlockOrderIndex();
    ~CBlockOrderIndex();

    // On the empty index: every position from 0 to nCount - 1 present, in memory from the
    // framework's allocation path, about a quarter of a byte per position. FALSE, with the
    // index left empty, when that memory cannot be had.
    [[nodiscard]] BOOL Create(INT nCount);
    // The one block Create(nCount) asks for, in bytes; 0 when it asks for none.
    static size_t GetStorageBytes(INT nCount);

    CBlockOrderIndex(const CBlockOrderIndex&) = delete;
    CBlockOrderIndex& operator=(const CBlockOrderIndex&) = delete;

    INT GetCount() const
    {
        return m_nRemaining;
    }

    // The position of the nRank-th remaining entry (0 <= nRank < GetCount()), removed.
    INT TakeAt(INT nRank);

  private:
    // One bit per position, 32 to a word, under a tree of a few levels whose nodes each cover
    // 8 children (words, at the lowest level): a node holds, for each child, how many positions
    // are left in the children before it. A descent is one short scan per level, its compares
    // independent of one another, so it takes a few steps where a binary tree takes twenty.
    static const UINT kMaxLevels = 12;
    static uint64_t Lay(INT nCount, UINT* pLevelNodes, UINT* puLevels);
    UINT* m_pWords;
    INT* m_levels[kMaxLevels];
    UINT m_uLevels;
    INT m_nRemaining;
};
