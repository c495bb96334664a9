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

CLocalDissolveRandom::CLocalDissolveRandom() : m_dwState(g_slotRandomState.GetValue()) {}

CLocalDissolveRandom::~CLocalDissolveRandom()
{
    g_slotRandomState.SetValue(m_dwState);
}
