// Memory for many small objects of one size, from larger blocks.
#include "framework/object_pool.h"

#include "framework/allocator.h"

#include <cstdint>

namespace
{

// Integer division drops the remainder: 13 bytes at alignment 8 give 20 / 8 * 8 = 16, while 16
// stays 16. cbAlign must not be 0.
size_t RoundUp(size_t cbSize, size_t cbAlign)
{
    return (cbSize + cbAlign - 1) / cbAlign * cbAlign;
}

} // namespace

// The heap's blocks are aligned for any type, so objects aligned within a block are aligned.
CObjectPool::CObjectPool(size_t cbObject, size_t nObjectsPerBlock, size_t cbAlign)
    : m_cbAlign(cbAlign != 0 && cbAlign <= alignof(std::max_align_t) ? cbAlign
                                                                     : alignof(std::max_align_t)),
      m_cbHeader(RoundUp(sizeof(BlockHeader), m_cbAlign)),
      m_cbObject(RoundUp(cbObject != 0 ? cbObject : 1, m_cbAlign)),
      m_nObjectsPerBlock(nObjectsPerBlock != 0 ? nObjectsPerBlock : 1), m_nLeftInBlock(0),
      m_pNextObject(nullptr), m_pBlocks(nullptr)
{
}

CObjectPool::~CObjectPool()
{
    while (m_pBlocks != nullptr)
    {
        // The link sits inside the block, so it is read before the block is freed. No object
        // destructors run here; owners must have destroyed their objects already.
        BlockHeader* pNext = m_pBlocks->pNext;
        FreeFrameworkMemory(m_pBlocks);
        m_pBlocks = pNext;
    }
}

size_t CObjectPool::GetBlockBytes() const
{
    if (m_nObjectsPerBlock > (SIZE_MAX - m_cbHeader) / m_cbObject)
        return SIZE_MAX;
    return m_cbHeader + m_cbObject * m_nObjectsPerBlock;
}

void* CObjectPool::Allocate() noexcept
{
    if (m_nLeftInBlock == 0)
    {
        const size_t cbBlock = GetBlockBytes();
        if (cbBlock == SIZE_MAX)
            return nullptr;
        BlockHeader* pBlock = static_cast<BlockHeader*>(AllocateFrameworkMemory(cbBlock));
        if (pBlock == nullptr)
            return nullptr;
        pBlock->pNext = m_pBlocks;
        m_pBlocks = pBlock;
        m_pNextObject = reinterpret_cast<unsigned char*>(pBlock) + m_cbHeader;
        m_nLeftInBlock = m_nObjectsPerBlock;
    }
    void* pObject = m_pNextObject;
    m_pNextObject += m_cbObject;
    --m_nLeftInBlock;
    return pObject;
}
