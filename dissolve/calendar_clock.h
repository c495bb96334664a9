// The calendar clock the generator is seeded from: whole seconds since 1970, as 32 bits.
#pragma once

#include "platform/windows_api.h"

DWORD ReadCalendarClock();
