// Whether a few large allocations could all be had at once, found out without committing any.
#pragma once

#include "platform/windows_api.h"

// The most sizes one question may hold.
const UINT kMaxAddressSpaceBlocks = 32;

// TRUE when blocks of these sizes (at most kMaxAddressSpaceBlocks) fit in the process's address
// space as it stands: their sum in what is free, then each in a reservation of its own, the
// largest first. Nothing is committed, and every reservation is released before the return, so
// another thread can lose the space only for as long as the reservations take.
BOOL CouldAllocateAllAtOnce(const SIZE_T* pcbBlocks, UINT cBlocks);
