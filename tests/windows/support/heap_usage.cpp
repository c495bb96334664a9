// What the process's heaps hold, walked entry by entry, so that a leak of any size shows.
#include "tests/windows/support/heap_usage.h"

#include <vector>

HeapUsage MeasureHeapUsage()
{
    HeapUsage usage;
    std::vector<HANDLE> heaps(64);
    DWORD cHeaps = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    // When the array is too small, GetProcessHeaps returns the number it needs, so the list is
    // grown and fetched again.
    if (cHeaps > heaps.size())
    {
        heaps.resize(cHeaps);
        cHeaps = GetProcessHeaps(cHeaps, heaps.data());
    }
    // The second bound matters if another heap appeared between the two calls and the count again
    // exceeds the array.
    for (DWORD i = 0; i < cHeaps && i < heaps.size(); ++i)
    {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
        {
            // A region entry describes a whole range with its committed size, not a block, so it
            // must not be added to the busy bytes.
            if ((entry.wFlags & PROCESS_HEAP_REGION) != 0)
                usage.cbCommitted += entry.Region.dwCommittedSize;
            else if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
                usage.cbBusy += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return usage;
}
