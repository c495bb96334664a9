// The module's own heap requests and address space, counted through its imports.
#include "tests/windows/support/module_heap_counter.h"

namespace
{

typedef LPVOID(WINAPI* PFN_HEAPALLOC)(HANDLE hHeap, DWORD dwFlags, SIZE_T cbBytes);
typedef BOOL(WINAPI* PFN_HEAPFREE)(HANDLE hHeap, DWORD dwFlags, LPVOID pMemory);
typedef LPVOID(WINAPI* PFN_VIRTUALALLOC)(LPVOID pAddress, SIZE_T cbSize, DWORD dwType,
                                         DWORD dwProtect);
typedef BOOL(WINAPI* PFN_VIRTUALFREE)(LPVOID pAddress, SIZE_T cbSize, DWORD dwType);

PFN_HEAPALLOC g_pfnHeapAlloc = nullptr;
PFN_HEAPFREE g_pfnHeapFree = nullptr;
PFN_VIRTUALALLOC g_pfnVirtualAlloc = nullptr;
PFN_VIRTUALFREE g_pfnVirtualFree = nullptr;
ModuleHeapCounts g_counts;
LONG g_nRefuseRequest = 0;

// The committed ranges the module holds, to take their size off when it releases one.
struct CommittedRange
{
    LPVOID pBase;
    SIZE_T cbSize;
};
const int kMostCommittedRanges = 64;
CommittedRange g_committed[kMostCommittedRanges];

void AddCommitted(SIZE_T cbBytes)
{
    g_counts.cbCommitted += cbBytes;
    if (g_counts.cbCommitted > g_counts.cbPeakCommitted)
        g_counts.cbPeakCommitted = g_counts.cbCommitted;
}

LPVOID WINAPI CountingHeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T cbBytes)
{
    const LONG nRequest = ++g_counts.nRequests;
    g_counts.cbRequested += cbBytes;
    if (g_counts.nRefused > 0)
        ++g_counts.nAfterRefusal;
    LPVOID pMemory =
        nRequest == g_nRefuseRequest ? nullptr : g_pfnHeapAlloc(hHeap, dwFlags, cbBytes);
    if (pMemory == nullptr)
    {
        ++g_counts.nRefused;
        return nullptr;
    }
    ++g_counts.nLive;
    AddCommitted(cbBytes);
    if (g_counts.nRefused == 0)
        g_counts.cbGrantedBeforeRefusal += cbBytes;
    return pMemory;
}

BOOL WINAPI CountingHeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID pMemory)
{
    if (pMemory != nullptr)
    {
        --g_counts.nLive;
        const SIZE_T cbBlock = HeapSize(hHeap, 0, pMemory);
        if (cbBlock != static_cast<SIZE_T>(-1))
            g_counts.cbCommitted -= cbBlock;
    }
    return g_pfnHeapFree(hHeap, dwFlags, pMemory);
}

LPVOID WINAPI CountingVirtualAlloc(LPVOID pAddress, SIZE_T cbSize, DWORD dwType, DWORD dwProtect)
{
    LPVOID pBase = g_pfnVirtualAlloc(pAddress, cbSize, dwType, dwProtect);
    if ((dwType & MEM_COMMIT) == 0)
    {
        ++g_counts.nReservations;
        return pBase;
    }
    if (pBase != nullptr)
    {
        AddCommitted(cbSize);
        for (CommittedRange& range : g_committed)
        {
            if (range.pBase == nullptr)
            {
                range = {pBase, cbSize};
                break;
            }
        }
    }
    return pBase;
}

BOOL WINAPI CountingVirtualFree(LPVOID pAddress, SIZE_T cbSize, DWORD dwType)
{
    for (CommittedRange& range : g_committed)
    {
        if (range.pBase != nullptr && range.pBase == pAddress && (dwType & MEM_RELEASE) != 0)
        {
            g_counts.cbCommitted -= range.cbSize;
            range = {nullptr, 0};
        }
    }
    return g_pfnVirtualFree(pAddress, cbSize, dwType);
}

} // namespace

CModuleHeapCounter::CModuleHeapCounter(HMODULE hModule)
    : m_heapAlloc(hModule, "kernel32.dll", "HeapAlloc", reinterpret_cast<void*>(CountingHeapAlloc)),
      m_heapFree(hModule, "kernel32.dll", "HeapFree", reinterpret_cast<void*>(CountingHeapFree)),
      m_virtualAlloc(hModule, "kernel32.dll", "VirtualAlloc",
                     reinterpret_cast<void*>(CountingVirtualAlloc)),
      m_virtualFree(hModule, "kernel32.dll", "VirtualFree",
                    reinterpret_cast<void*>(CountingVirtualFree))
{
    g_pfnHeapAlloc = m_heapAlloc.Original<PFN_HEAPALLOC>();
    g_pfnHeapFree = m_heapFree.Original<PFN_HEAPFREE>();
    g_pfnVirtualAlloc = m_virtualAlloc.Original<PFN_VIRTUALALLOC>();
    g_pfnVirtualFree = m_virtualFree.Original<PFN_VIRTUALFREE>();
    g_counts = ModuleHeapCounts();
    g_nRefuseRequest = 0;
    for (CommittedRange& range : g_committed)
        range = {nullptr, 0};
}

void CModuleHeapCounter::Reset(LONG nRefuseRequest)
{
    const LONG nLive = g_counts.nLive;
    const SIZE_T cbCommitted = g_counts.cbCommitted;
    g_counts = ModuleHeapCounts();
    g_counts.nLive = nLive;
    g_counts.cbCommitted = cbCommitted;
    g_counts.cbPeakCommitted = cbCommitted;
    g_nRefuseRequest = nRefuseRequest;
}

const ModuleHeapCounts& CModuleHeapCounter::Counts() const
{
    return g_counts;
}
