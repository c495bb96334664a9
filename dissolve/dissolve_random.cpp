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
    CLocalDissolveRandom random;
    return random.Draw();
}

INT DrawBlockIndex(INT nCount)
{
    CLocalDissolveRandom random;
    return random.DrawBlockIndex(nCount);
}

CLocalDissolveRandom::CLocalDissolveRandom() : m_dwState(g_slotRandomState.GetValue()) {}

CLocalDissolveRandom::~CLocalDissolveRandom()
{
    g_slotRandomState.SetValue(m_dwState);
}
