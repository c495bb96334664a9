// The generator the reveal draws from, its state in a thread-local slot.
#include "dissolve/dissolve_random.h"

#include "dissolve/thread_slot.h"

namespace
{

CThreadSlot g_slotRandomState;

} // namespace

void SeedDissolveRandom(DWORD dwSeed)
{
    g_slotRandomState.SetValue(dwSeed);
}

INT DrawDissolveRandom()
{
    DWORD dwState = g_slotRandomState.GetValue() * 214013u + 2531011u;
    g_slotRandomState.SetValue(dwState);
    return static_cast<INT>((dwState >> 16) & 0x7FFFu);
}

INT DrawBlockIndex(INT nCount)
{
    if (nCount <= kMaxSingleDrawCount)
        return DrawDissolveRandom() % nCount;
    DWORD dwFirst = static_cast<DWORD>(DrawDissolveRandom());
    DWORD dwSecond = static_cast<DWORD>(DrawDissolveRandom());
    return static_cast<INT>(((dwFirst << 15) | dwSecond) % static_cast<DWORD>(nCount));
}
