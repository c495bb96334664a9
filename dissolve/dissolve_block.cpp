// One square block of the grid.
#include "dissolve/dissolve_block.h"

CDissolveBlock::CDissolveBlock(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom)
{
    m_rcBlock.left = nLeft;
    m_rcBlock.top = nTop;
    m_rcBlock.right = nRight;
    m_rcBlock.bottom = nBottom;
}

CDissolveBlock::~CDissolveBlock() = default;

void* CDissolveBlock::operator new(size_t /*cbSize*/, CObjectPool& pool) noexcept
{
    return pool.Allocate();
}

void CDissolveBlock::operator delete(void* /*pBlock*/, CObjectPool& /*pool*/) {}

// The virtual destructor makes a delete through a CObject pointer end here, not in CObject's
// version, which would hand the heap an address inside a pool block.
void CDissolveBlock::operator delete(void* /*pBlock*/) {}
