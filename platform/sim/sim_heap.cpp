// Stand-in for the process heap, with counted blocks and failures on request.
#include "platform/sim/sim_control.h"

#include <atomic>
#include <cstdlib>

namespace
{

std::atomic<long> g_nLiveAllocations{0};
std::atomic<long> g_nAllocations{0};
std::atomic<long> g_nRequests{0};
std::atomic<long> g_nFailCountdown{0};
std::atomic<size_t> g_cbLimit{sim::kDefaultAllocationLimit};

int g_nProcessHeap;

} // namespace

namespace sim
{

void FailAllocationAfter(long nAllocations)
{
    g_nFailCountdown = nAllocations;
}

void SetAllocationLimit(size_t cbLimit)
{
    g_cbLimit = cbLimit;
}

long CountLiveAllocations()
{
    return g_nLiveAllocations;
}

long CountAllocations()
{
    return g_nAllocations;
}

long CountAllocationRequests()
{
    return g_nRequests;
}

} // namespace sim

HANDLE GetProcessHeap(void)
{
    return &g_nProcessHeap;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD /*dwFlags*/, SIZE_T dwBytes)
{
    if (hHeap != &g_nProcessHeap)
        return nullptr;
    // Counted before any refusal, so a request that could never succeed still shows.
    ++g_nRequests;
    if (g_nFailCountdown > 0 && --g_nFailCountdown == 0)
        return nullptr;
    if (dwBytes > g_cbLimit)
        return nullptr;
    // A zero-byte request still gets a block of its own.
    LPVOID pMem = std::malloc(dwBytes != 0 ? dwBytes : 1);
    if (pMem == nullptr)
        return nullptr;
    ++g_nLiveAllocations;
    ++g_nAllocations;
    return pMem;
}

BOOL HeapFree(HANDLE hHeap, DWORD /*dwFlags*/, LPVOID lpMem)
{
    if (hHeap != &g_nProcessHeap)
        return FALSE;
    if (lpMem == nullptr)
        return TRUE;
    std::free(lpMem);
    --g_nLiveAllocations;
    return TRUE;
}
