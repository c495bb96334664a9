// The calendar clock on Windows: the run-time's time().
#include "platform/windows_api.h"

#include <ctime>

DWORD ReadCalendarClock()
{
    return static_cast<DWORD>(std::time(nullptr));
}
