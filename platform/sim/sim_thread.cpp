// Stand-in for the thread calls: thread-local storage slots (a fixed set of pointer values per
// thread, which a test can refuse) and the interlocked operations, with a hook a test runs at the
// point one changes a value.
#include "platform/sim/sim_control.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace
{

const DWORD kSlotCount = 64;

std::atomic<DWORD> g_dwNextSlot{0};
std::atomic<bool> g_bRefuseSlots{false};
thread_local LPVOID t_slotValues[kSlotCount];

std::mutex g_hookMutex;
std::unique_ptr<std::function<void()>> g_pAfterChange;
// Tells the interlocked calls whether to look at the hook, without taking the lock each time.
std::atomic<bool> g_bHookSet{false};

// Runs the hook, if one is set, on the thread whose call changed a value; it is removed first,
// so that the steps it runs may make interlocked calls of their own.
void AfterChange()
{
    if (!g_bHookSet.load())
        return;
    std::unique_ptr<std::function<void()>> pHook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        pHook = std::move(g_pAfterChange);
        g_bHookSet = false;
    }
    if (pHook != nullptr && *pHook)
        (*pHook)();
}

} // namespace

namespace sim
{

void RunAfterNextInterlockedChange(std::function<void()> fnAction)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_pAfterChange =
        fnAction ? std::make_unique<std::function<void()>>(std::move(fnAction)) : nullptr;
    g_bHookSet = g_pAfterChange != nullptr;
}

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

LONG InterlockedDecrement(LONG volatile* lpAddend)
{
    LONG lValue = __atomic_sub_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
    AfterChange();
    return lValue;
}

LONG InterlockedCompareExchange(LONG volatile* lpDestination, LONG lExchange, LONG lComparand)
{
    LONG lFound = lComparand;
    __atomic_compare_exchange_n(lpDestination, &lFound, lExchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    if (lFound == lComparand && lExchange != lComparand)
        AfterChange();
    return lFound;
}
