// Whether a few large allocations could all be had at once, by the address space's free ranges
// and by reservations that are released at once.
#include "framework/address_space.h"

#include <cstdint>

namespace
{

// Reservations start on boundaries of this many bytes on every Windows of the x86 family.
const uint64_t kGranularity = 0x10000;
// The heap's own header of a large block, and more.
const uint64_t kHeapBlockOverhead = 0x1000;

uint64_t RoundUp(uint64_t nValue)
{
    return (nValue + kGranularity - 1) / kGranularity * kGranularity;
}

uint64_t RoundDown(uint64_t nValue)
{
    return nValue / kGranularity * kGranularity;
}

// The bytes of every free range, counted from the boundaries a reservation could start on.
uint64_t MeasureFreeAddressSpace()
{
    uint64_t cbFree = 0;
    uint64_t nAt = 0;
    MEMORY_BASIC_INFORMATION info = {};
    while (nAt <= UINTPTR_MAX &&
           VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(nAt)), &info,
                        sizeof(info)) == sizeof(info))
    {
        const uint64_t nBase = reinterpret_cast<uintptr_t>(info.BaseAddress);
        const uint64_t nEnd = nBase + info.RegionSize;
        if (info.State == MEM_FREE && RoundDown(nEnd) > RoundUp(nBase))
            cbFree += RoundDown(nEnd) - RoundUp(nBase);
        if (nEnd <= nAt)
            break;
        nAt = nEnd;
    }
    return cbFree;
}

// Releases every reservation it holds when it goes.
class CReservations
{
  public:
    CReservations() : m_cHeld(0) {}
    ~CReservations()
    {
        while (m_cHeld > 0)
            VirtualFree(m_held[--m_cHeld], 0, MEM_RELEASE);
    }

    CReservations(const CReservations&) = delete;
    CReservations& operator=(const CReservations&) = delete;

    BOOL Reserve(uint64_t cbBytes)
    {
        if (cbBytes > SIZE_MAX)
            return FALSE;
        LPVOID pBase =
            VirtualAlloc(nullptr, static_cast<SIZE_T>(cbBytes), MEM_RESERVE, PAGE_NOACCESS);
        if (pBase == nullptr)
            return FALSE;
        m_held[m_cHeld++] = pBase;
        return TRUE;
    }

  private:
    LPVOID m_held[kMaxAddressSpaceBlocks];
    UINT m_cHeld;
};

} // namespace

BOOL CouldAllocateAllAtOnce(const SIZE_T* pcbBlocks, UINT cBlocks)
{
    if (cBlocks > kMaxAddressSpaceBlocks)
        return FALSE;
    // Each as the heap would ask for it, largest first: the first refusal comes soonest.
    uint64_t sizes[kMaxAddressSpaceBlocks];
    uint64_t cbNeeded = 0;
    for (UINT i = 0; i < cBlocks; ++i)
    {
        uint64_t cbBlock = RoundUp(static_cast<uint64_t>(pcbBlocks[i]) + kHeapBlockOverhead);
        UINT uAt = i;
        for (; uAt > 0 && sizes[uAt - 1] < cbBlock; --uAt)
            sizes[uAt] = sizes[uAt - 1];
        sizes[uAt] = cbBlock;
        cbNeeded += cbBlock;
    }
    // Whatever the reservations would find, more than is free cannot be had: asked without
    // holding any of it.
    if (cbNeeded > MeasureFreeAddressSpace())
        return FALSE;
    CReservations reservations;
    for (UINT i = 0; i < cBlocks; ++i)
    {
        if (!reservations.Reserve(sizes[i]))
            return FALSE;
    }
    return TRUE;
}
