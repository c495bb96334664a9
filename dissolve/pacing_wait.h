// The wait after every batch: paces the reveal, pumps the thread's messages, drops the user's
// input and notes an abort.
#pragma once

#include "platform/windows_api.h"

// Always true. A delay of 0 returns at once without reading the clock or the queue.
bool WaitAndPumpMessages(DWORD dwDelay);
