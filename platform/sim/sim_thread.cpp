// Stand-in for thread-local storage slots: a fixed set of pointer values per thread.
#include "platform/windows_api.h"

#include <atomic>

namespace
{

const DWORD kSlotCount = 64;

std::atomic<DWORD> g_dwNextSlot{0};
thread_local LPVOID t_slotValues[kSlotCount];

} // namespace

DWORD TlsAlloc(void)
{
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
