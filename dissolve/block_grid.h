// The renderer's grid: how many blocks cover the page, and whether the memory for that many could
// be had.
#pragma once

#include "framework/object_pool.h"
#include "platform/windows_api.h"

#include <cstddef>
#include <cstdint>

// Blocks of nBlockSize (>= 1) that cover nSize (>= 0) pixels, the last one partial.
inline INT CountBlocksCovering(INT nSize, INT nBlockSize)
{
    return nSize / nBlockSize + (nSize % nBlockSize != 0 ? 1 : 0);
}

// FALSE when the list entries and the records of nBlocks could never fit in the 2 GB a 32-bit
// process can address (24 bytes a block in the module): no heap could give them. TRUE keeps the
// count well inside an INT and every size of the grid inside 32 bits.
BOOL CouldGridEverFit(int64_t nBlocks);

// Records per block of the grid's pool (nBlocks >= 1): 4,096, or for a large grid enough that 16
// blocks hold them all, so that the grid is a handful of large heap blocks.
size_t RecordsPerPoolBlock(INT nBlocks);

// TRUE when the heap blocks of a grid of nBlocks (1 or more, one that could ever fit) could all
// be had at once: the list's storage, every block of its pool, and the order index. A grid under
// 16 MB is not asked about: failing part-way through it takes no more than that.
BOOL CouldGridBeHad(INT nBlocks, const CObjectPool& pool);
