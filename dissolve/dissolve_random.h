// The generator the reveal draws from: the run-time's rand() recurrence, its state per thread.
#pragma once

#include "platform/windows_api.h"

const INT kMaxSingleDrawCount = 32768;

void SeedDissolveRandom(DWORD dwSeed);

// The calling thread's state held in a local for a run of draws in which nothing else can draw
// or seed, so the run pays for one read and one write of the thread's slot; written back when
// the run ends.
class CLocalDissolveRandom
{
  public:
    CLocalDissolveRandom();
    ~CLocalDissolveRandom();

    CLocalDissolveRandom(const CLocalDissolveRandom&) = delete;
    CLocalDissolveRandom& operator=(const CLocalDissolveRandom&) = delete;

    // The next value, 0 to 32,767.
    INT Draw()
    {
        m_dwState = m_dwState * 214013u + 2531011u;
        return static_cast<INT>((m_dwState >> 16) & 0x7FFFu);
    }

    // A list position from 0 to nCount - 1 (nCount >= 1): one draw modulo the count while the
    // count is at most 32,768; above that two draws joined as (first << 15) | second, so every
    // position of a large list can be drawn.
    INT DrawBlockIndex(INT nCount)
    {
        if (nCount <= kMaxSingleDrawCount)
            return Draw() % nCount;
        DWORD dwFirst = static_cast<DWORD>(Draw());
        DWORD dwSecond = static_cast<DWORD>(Draw());
        return static_cast<INT>(((dwFirst << 15) | dwSecond) % static_cast<DWORD>(nCount));
    }

  private:
    DWORD m_dwState;
};
