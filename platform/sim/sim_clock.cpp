// Stand-in for the clocks: a virtual millisecond counter that Sleep advances, and a calendar
// clock a test sets.
#include "platform/sim/sim_control.h"
#include "platform/sim/sim_log.h"

#include <atomic>

namespace
{

std::atomic<DWORD> g_dwTickCount{0};
std::atomic<DWORD> g_dwCalendarTime{1700000000u};

} // namespace

namespace sim
{

void SetTickCount(DWORD dwTick)
{
    g_dwTickCount = dwTick;
}

void AdvanceTickCount(DWORD dwMilliseconds)
{
    g_dwTickCount += dwMilliseconds;
}

DWORD ReadTickCount()
{
    return g_dwTickCount;
}

void SetCalendarTime(DWORD dwSeconds)
{
    g_dwCalendarTime = dwSeconds;
}

} // namespace sim

DWORD GetTickCount(void)
{
    DWORD dwTick = g_dwTickCount;
    if (sim::IsLogEnabled())
    {
        sim::Call call = {};
        call.kind = sim::CallKind::GetTickCount;
        call.dwValue = dwTick;
        sim::LogCall(call);
    }
    return dwTick;
}

void Sleep(DWORD dwMilliseconds)
{
    if (sim::IsLogEnabled())
    {
        sim::Call call = {};
        call.kind = sim::CallKind::Sleep;
        call.dwValue = dwMilliseconds;
        sim::LogCall(call);
    }
    g_dwTickCount += dwMilliseconds;
}

DWORD ReadCalendarClock()
{
    return g_dwCalendarTime;
}
