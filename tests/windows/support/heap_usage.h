// What the process's heaps hold, walked entry by entry, so that a leak of any size shows.
#pragma once

#include <windows.h>

struct HeapUsage
{
    SIZE_T cbBusy = 0;      // bytes in use in all of the process's heaps
    SIZE_T cbCommitted = 0; // bytes the heaps hold committed
};

// Every heap of the process, each locked while it is walked; one that cannot be locked is
// left out.
HeapUsage MeasureHeapUsage();
