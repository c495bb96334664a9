// The generator the reveal draws from: the run-time's rand() recurrence, its state per thread.
#pragma once

#include "platform/windows_api.h"

const INT kMaxSingleDrawCount = 32768;

void SeedDissolveRandom(DWORD dwSeed);

// The next value, 0 to 32,767.
INT DrawDissolveRandom();

// A list position from 0 to nCount - 1 (nCount >= 1): one draw modulo the count while the count
// is at most 32,768; above that two draws joined as (first << 15) | second, so every position
// of a large list can be drawn.
INT DrawBlockIndex(INT nCount);
