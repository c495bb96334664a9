// Stand-in for the thread calls: thread-local storage slots (a fixed set of pointer values per
// thread) and the interlocked counters.
#include "platform/sim/sim_control.h"

#include <atomic>

namespace
{

const DWORD kSlotCount = 64;

std::atomic<DWORD> g_dwNextSlot{0};
std::atomic<bool> g_bRefuseSlots{false};
thread_local LPVOID t_slotValues[kSlotCount];

} // namespace

namespace sim
{

void RefuseTlsSlots(bool bRefuse)
{
    g_bRefuseSlots = bRefuse;
}

} // namespace sim

DWORD TlsAlloc(void)
{
    if (g_bRefuseSlots)
        return TLS_OUT_OF_INDEXES;
    DWORD dwSlot = g_dwNextSlot++;
    if (dwSlot >= kSlotCount)
        return TLS_OUT_OF_INDEXES;
    return dwSlot;
}

// Slots are never reused here, so there is nothing to give back.
BOOL TlsFree(DWORD dwTlsIndex)
{
    return dwTlsIndex < kSlotCount ? TRUE : FALSE;
}

LPVOID TlsGetValue(DWORD dwTlsIndex)
{
    return dwTlsIndex < kSlotCount ? t_slotValues[dwTlsIndex] : nullptr;
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue)
{
    if (dwTlsIndex >= kSlotCount)
        return FALSE;
    t_slotValues[dwTlsIndex] = lpTlsValue;
    return TRUE;
}

LONG InterlockedIncrement(LONG volatile* lpAddend)
{
    return __atomic_add_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* lpAddend)
{
    return __atomic_sub_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}
