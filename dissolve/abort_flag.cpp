// The state the transitions of the process share, changed only by interlocked operations.
#include "dissolve/abort_flag.h"

#include "dissolve/thread_slot.h"

namespace
{

// One word, so that counting a transition in and re-arming the effect are one interlocked step:
// the transitions running in the process (on every thread, nested ones included) in the low
// bits, and kTransitionsCutShort once a wait has taken a left click or the space bar. Only
// interlocked operations read or write it while transitions run.
volatile LONG g_lTransitionState = 0;
const LONG kTransitionsCutShort = 0x40000000;
const LONG kRunningTransitionsMask = kTransitionsCutShort - 1;

// How many of the running transitions the thread runs, nested ones included.
CThreadSlot g_slotThreadTransitions;

LONG ReadTransitionState()
{
    // Exchanges 0 for 0 at most: a read with the interlocked operations' ordering.
    return InterlockedCompareExchange(&g_lTransitionState, 0, 0);
}

// Replaces the state by fnNext of it, retrying until no other thread changed it in between.
template <typename FNNEXT> void ChangeTransitionState(FNNEXT fnNext)
{
    LONG lSeen = ReadTransitionState();
    for (;;)
    {
        LONG lWas = InterlockedCompareExchange(&g_lTransitionState, fnNext(lSeen), lSeen);
        if (lWas == lSeen)
            return;
        lSeen = lWas;
    }
}

} // namespace

BOOL ShouldContinueTransition()
{
    return (ReadTransitionState() & kTransitionsCutShort) == 0 ? TRUE : FALSE;
}

void CutTransitionsShort()
{
    ChangeTransitionState([](LONG lState) { return lState | kTransitionsCutShort; });
}

CRunningTransition::CRunningTransition()
{
    // The first one in counts itself alone and drops an earlier click.
    ChangeTransitionState([](LONG lState)
                          { return (lState & kRunningTransitionsMask) == 0 ? 1 : lState + 1; });
    if (g_slotThreadTransitions.IsPerThread())
        g_slotThreadTransitions.SetValue(g_slotThreadTransitions.GetValue() + 1);
}

CRunningTransition::~CRunningTransition()
{
    if (g_slotThreadTransitions.IsPerThread())
        g_slotThreadTransitions.SetValue(g_slotThreadTransitions.GetValue() - 1);
    // The count is at least 1 here, so this never reaches the flag.
    InterlockedDecrement(&g_lTransitionState);
}

void ForgetTransitionsOfEndingThread()
{
    if (!g_slotThreadTransitions.IsPerThread())
        return;
    const LONG lOnThread = static_cast<LONG>(g_slotThreadTransitions.GetValue());
    if (lOnThread == 0)
        return;
    g_slotThreadTransitions.SetValue(0);
    // They are among the running ones, so the count stays at 0 or more and the flag is kept.
    ChangeTransitionState([lOnThread](LONG lState) { return lState - lOnThread; });
}
