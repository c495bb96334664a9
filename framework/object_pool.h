// Memory for many small objects of one size, taken from larger blocks of the framework's
// allocation path and given back all at once when the pool goes.
#pragma once

#include <cstddef>

class CObjectPool
{
  public:
    // cbObject: the size of one object; nObjectsPerBlock: how many one block holds; cbAlign:
    // the objects' alignment, a power of two.
    CObjectPool(size_t cbObject, size_t nObjectsPerBlock,
                size_t cbAlign = alignof(std::max_align_t));
    ~CObjectPool();

    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    // Room for one object; null when memory runs out (the pool keeps what it holds).
    [[nodiscard]] void* Allocate() noexcept;
    // The bytes of each block the pool asks for; SIZE_MAX when no block could be sized.
    size_t GetBlockBytes() const;
    size_t GetObjectsPerBlock() const
    {
        return m_nObjectsPerBlock;
    }

  private:
    struct BlockHeader
    {
        BlockHeader* pNext;
    };

    size_t m_cbAlign;
    size_t m_cbHeader;
    size_t m_cbObject;
    size_t m_nObjectsPerBlock;
    size_t m_nLeftInBlock;
    unsigned char* m_pNextObject;
    BlockHeader* m_pBlocks;
};
