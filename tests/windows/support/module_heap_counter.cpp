// The module's own heap requests, counted through its imports.
#include "tests/windows/support/module_heap_counter.h"

namespace
{

typedef LPVOID(WINAPI* PFN_HEAPALLOC)(HANDLE hHeap, DWORD dwFlags, SIZE_T cbBytes);
typedef BOOL(WINAPI* PFN_HEAPFREE)(HANDLE hHeap, DWORD dwFlags, LPVOID pMemory);

// The hooks are plain functions without an object to ask, so the real functions and the counts
// live here.
PFN_HEAPALLOC g_pfnHeapAlloc = nullptr;
PFN_HEAPFREE g_pfnHeapFree = nullptr;
ModuleHeapCounts g_counts;
LONG g_nRefuseRequest = 0;

// With request 2 refused, three requests of 16 bytes leave nRequests 3, nRefused 1, nAfterRefusal
// 1, nLive 2, cbRequested 48 and cbGrantedBeforeRefusal 16.
LPVOID WINAPI CountingHeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T cbBytes)
{
    const LONG nRequest = ++g_counts.nRequests;
    g_counts.cbRequested += cbBytes;
    // Tested before this request's own outcome is known, so the first refused request does not
    // count as one after it.
    if (g_counts.nRefused > 0)
        ++g_counts.nAfterRefusal;
    LPVOID pMemory =
        nRequest == g_nRefuseRequest ? nullptr : g_pfnHeapAlloc(hHeap, dwFlags, cbBytes);
    // A failure of the real heap counts as a refusal too.
    if (pMemory == nullptr)
    {
        ++g_counts.nRefused;
        return nullptr;
    }
    ++g_counts.nLive;
    if (g_counts.nRefused == 0)
        g_counts.cbGrantedBeforeRefusal += cbBytes;
    return pMemory;
}

BOOL WINAPI CountingHeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID pMemory)
{
    // Freeing null releases no block, so the live count stays.
    if (pMemory != nullptr)
        --g_counts.nLive;
    return g_pfnHeapFree(hHeap, dwFlags, pMemory);
}

} // namespace

CModuleHeapCounter::CModuleHeapCounter(HMODULE hModule)
    : m_heapAlloc(hModule, "kernel32.dll", "HeapAlloc", reinterpret_cast<void*>(CountingHeapAlloc)),
      m_heapFree(hModule, "kernel32.dll", "HeapFree", reinterpret_cast<void*>(CountingHeapFree))
{
    // The imports already point at the hooks here, so the module must make no heap call until both
    // originals are stored.
    g_pfnHeapAlloc = m_heapAlloc.Original<PFN_HEAPALLOC>();
    g_pfnHeapFree = m_heapFree.Original<PFN_HEAPFREE>();
    g_counts = ModuleHeapCounts();
    g_nRefuseRequest = 0;
}

void CModuleHeapCounter::Reset(LONG nRefuseRequest)
{
    // Blocks granted earlier may be freed later; without carrying nLive over, those frees would
    // drive it below zero.
    const LONG nLive = g_counts.nLive;
    g_counts = ModuleHeapCounts();
    g_counts.nLive = nLive;
    g_nRefuseRequest = nRefuseRequest;
}

const ModuleHeapCounts& CModuleHeapCounter::Counts() const
{
    return g_counts;
}
