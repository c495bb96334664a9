// The size of the block grid: how many blocks of a size cover a side of the page.
#pragma once

#include "platform/windows_api.h"

// Blocks of nBlockSize (>= 1) that cover nSize (>= 0) pixels, the last one partial.
inline INT CountBlocksCovering(INT nSize, INT nBlockSize)
{
    return nSize / nBlockSize + (nSize % nBlockSize != 0 ? 1 : 0);
}
