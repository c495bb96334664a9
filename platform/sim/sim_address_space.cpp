// Stand-in for the address space: free ranges a test sets, reservations made in them first fit,
// and a walk of the ranges as VirtualQuery gives it. No memory is ever behind an address.
#include "platform/sim/sim_control.h"

#include <mutex>
#include <vector>

namespace
{

const uintptr_t kGranularity = 0x10000;

enum class Use
{
    Free,
    Process, // the process's own images and heaps
    Reserved,
};

struct Range
{
    uintptr_t uBase;
    uintptr_t cbSize;
    Use use;
};

std::mutex g_rangesMutex;
std::vector<Range> g_ranges;
long g_nLiveReservations = 0;
long g_nReservationRequests = 0;

// A used range below and between the free ones, as the process's own images and heaps are.
void Lay(const std::vector<size_t>& freeRanges)
{
    g_ranges.clear();
    uintptr_t uAt = 0;
    for (size_t cbFree : freeRanges)
    {
        g_ranges.push_back({uAt, kGranularity, Use::Process});
        uAt += kGranularity;
        const uintptr_t cbRounded = cbFree / kGranularity * kGranularity;
        if (cbRounded != 0)
            g_ranges.push_back({uAt, cbRounded, Use::Free});
        uAt += cbRounded;
    }
    g_ranges.push_back({uAt, kGranularity, Use::Process});
    g_nLiveReservations = 0;
}

struct DefaultSpace
{
    DefaultSpace()
    {
        Lay({sim::kDefaultFreeAddressSpace});
    }
} g_defaultSpace;

// Joins each free range with the free ones that follow it.
void Merge()
{
    std::vector<Range> merged;
    for (const Range& range : g_ranges)
    {
        if (!merged.empty() && merged.back().use == Use::Free && range.use == Use::Free)
            merged.back().cbSize += range.cbSize;
        else
            merged.push_back(range);
    }
    g_ranges = merged;
}

} // namespace

namespace sim
{

void SetFreeAddressRanges(const std::vector<size_t>& freeRanges)
{
    std::lock_guard<std::mutex> lock(g_rangesMutex);
    Lay(freeRanges);
}

long CountLiveReservations()
{
    std::lock_guard<std::mutex> lock(g_rangesMutex);
    return g_nLiveReservations;
}

long CountReservationRequests()
{
    std::lock_guard<std::mutex> lock(g_rangesMutex);
    return g_nReservationRequests;
}

} // namespace sim

// Only reservations anywhere: the core asks for nothing else.
LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect)
{
    std::lock_guard<std::mutex> lock(g_rangesMutex);
    ++g_nReservationRequests;
    if (lpAddress != nullptr || flAllocationType != MEM_RESERVE || flProtect != PAGE_NOACCESS ||
        dwSize == 0)
        return nullptr;
    const uintptr_t cbRounded = (dwSize + kGranularity - 1) / kGranularity * kGranularity;
    for (size_t i = 0; i < g_ranges.size(); ++i)
    {
        Range& range = g_ranges[i];
        if (range.use != Use::Free || range.cbSize < cbRounded)
            continue;
        const Range rest = {range.uBase + cbRounded, range.cbSize - cbRounded, Use::Free};
        range.cbSize = cbRounded;
        range.use = Use::Reserved;
        const uintptr_t uBase = range.uBase;
        if (rest.cbSize != 0)
            g_ranges.insert(g_ranges.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
        ++g_nLiveReservations;
        return reinterpret_cast<LPVOID>(uBase);
    }
    return nullptr;
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType)
{
    std::lock_guard<std::mutex> lock(g_rangesMutex);
    if (dwSize != 0 || dwFreeType != MEM_RELEASE)
        return FALSE;
    for (Range& range : g_ranges)
    {
        if (range.uBase == reinterpret_cast<uintptr_t>(lpAddress) && range.use == Use::Reserved)
        {
            range.use = Use::Free;
            --g_nLiveReservations;
            Merge();
            return TRUE;
        }
    }
    return FALSE;
}

SIZE_T VirtualQuery(const void* lpAddress, MEMORY_BASIC_INFORMATION* lpBuffer, SIZE_T dwLength)
{
    std::lock_guard<std::mutex> lock(g_rangesMutex);
    if (dwLength < sizeof(MEMORY_BASIC_INFORMATION))
        return 0;
    const uintptr_t uAddress = reinterpret_cast<uintptr_t>(lpAddress);
    for (const Range& range : g_ranges)
    {
        if (uAddress >= range.uBase && uAddress - range.uBase < range.cbSize)
        {
            lpBuffer->BaseAddress = reinterpret_cast<LPVOID>(range.uBase);
            lpBuffer->RegionSize = range.cbSize;
            lpBuffer->State = range.use == Use::Free ? MEM_FREE : MEM_RESERVE;
            return sizeof(MEMORY_BASIC_INFORMATION);
        }
    }
    return 0;
}
