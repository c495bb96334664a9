// The heap counts a test can read: natively the stand-in's; the real heap of the Windows build
// keeps none, so there a test checks the outcome alone (kHeapCounted is false).
#pragma once

#ifdef _WIN32
const bool kHeapCounted = false;
inline long CountHeapRequests()
{
    return 0;
}
inline long CountHeapBlocksGiven()
{
    return 0;
}
inline long CountLiveHeapBlocks()
{
    return 0;
}
#else
#include "platform/sim/sim_control.h"

const bool kHeapCounted = true;
// Every request, refused ones included.
inline long CountHeapRequests()
{
    return sim::CountAllocationRequests();
}
inline long CountHeapBlocksGiven()
{
    return sim::CountAllocations();
}
inline long CountLiveHeapBlocks()
{
    return sim::CountLiveAllocations();
}
#endif
