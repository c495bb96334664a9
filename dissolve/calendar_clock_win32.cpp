// The calendar clock on Windows: the run-time's time().
#include "dissolve/calendar_clock.h"

#include <ctime>

DWORD ReadCalendarClock()
{
    return static_cast<DWORD>(std::time(nullptr));
}
