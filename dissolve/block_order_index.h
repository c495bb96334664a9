// Which grid positions are not yet shown, as an order-statistic index: the k-th remaining
// position in list order is found and removed in O(log N), so the reveal draws exactly as the
// ordered list would without moving its entries.
#pragma once

#include "platform/windows_api.h"

class CBlockOrderIndex
{
  public:
    // Every position from 0 to nCount - 1 present. Memory from the framework's allocation path,
    // under half a byte per position: raises CMemoryException when it runs out.
    explicit CBlockOrderIndex(INT nCount);
    ~CBlockOrderIndex();

    CBlockOrderIndex(const CBlockOrderIndex&) = delete;
    CBlockOrderIndex& operator=(const CBlockOrderIndex&) = delete;

    INT GetCount() const
    {
        return m_nRemaining;
    }

    // The position of the nRank-th remaining entry (0 <= nRank < GetCount()), removed.
    INT TakeAt(INT nRank);

  private:
    // One bit per position, 32 to a word, 8 words to a leaf, and a Fenwick tree over the leaves'
    // counts, 1-based and padded to a power of two: m_pTree[i] counts the positions left in the
    // lowbit(i) leaves that end at leaf i. Both small enough to stay in the cache.
    UINT* m_pTree;
    UINT* m_pWords;
    UINT m_uTreeSize;
    INT m_nRemaining;
};
