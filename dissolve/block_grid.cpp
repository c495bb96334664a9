// Whether a grid's memory could ever, and could now, be had.
#include "dissolve/block_grid.h"

#include "dissolve/block_order_index.h"
#include "dissolve/dissolve_block.h"
#include "framework/address_space.h"
#include "framework/ob_array.h"

namespace
{

// The user address space of a 32-bit process.
const uint64_t kProcessAddressSpace = 0x80000000u;
const size_t kMinRecordsPerPoolBlock = 4096;
const size_t kMostPoolBlocks = 16;
const uint64_t kSmallestGridAsked = 16u << 20;

} // namespace

BOOL CouldGridEverFit(int64_t nBlocks)
{
    if (nBlocks < 0)
        return FALSE;
    // Divided rather than multiplied, so that a count near 2^62 cannot wrap either.
    const uint64_t cbEachBlock = sizeof(CObject*) + sizeof(CDissolveBlock);
    return static_cast<uint64_t>(nBlocks) <= kProcessAddressSpace / cbEachBlock ? TRUE : FALSE;
}

size_t RecordsPerPoolBlock(INT nBlocks)
{
    const size_t nBlocksEach =
        (static_cast<size_t>(nBlocks) + kMostPoolBlocks - 1) / kMostPoolBlocks;
    if (nBlocksEach > kMinRecordsPerPoolBlock)
        return nBlocksEach;
    return static_cast<size_t>(nBlocks) < kMinRecordsPerPoolBlock ? static_cast<size_t>(nBlocks)
                                                                  : kMinRecordsPerPoolBlock;
}

BOOL CouldGridBeHad(INT nBlocks, const CObjectPool& pool)
{
    const size_t nPerBlock = pool.GetObjectsPerBlock();
    const size_t cbPoolBlock = pool.GetBlockBytes();
    const uint64_t nPoolBlocks = (static_cast<uint64_t>(nBlocks) + nPerBlock - 1) / nPerBlock;
    if (cbPoolBlock == SIZE_MAX || nPoolBlocks > kMaxAddressSpaceBlocks - 2)
        return FALSE;

    // The blocks the call will ask the heap for, in the order it asks.
    SIZE_T sizes[kMaxAddressSpaceBlocks];
    UINT cBlocks = 0;
    sizes[cBlocks++] = static_cast<SIZE_T>(CObArray::GetStorageBytes(nBlocks));
    for (uint64_t i = 0; i < nPoolBlocks; ++i)
        sizes[cBlocks++] = cbPoolBlock;
    sizes[cBlocks++] = CBlockOrderIndex::GetStorageBytes(nBlocks);

    uint64_t cbGrid = 0;
    for (UINT i = 0; i < cBlocks; ++i)
        cbGrid += sizes[i];
    if (cbGrid < kSmallestGridAsked)
        return TRUE;
    return CouldAllocateAllAtOnce(sizes, cBlocks);
}
