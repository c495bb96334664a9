// The process-wide abort flag of the transition, and the per-thread nesting that re-arms it.
#pragma once

#include "platform/windows_api.h"

// Set at load; cleared by the wait on a left click or the space bar.
extern BOOL g_bContinueTransition;

// Lives for one transition call. The outermost transition on a thread sets the flag again, so
// one click does not disable the effect for the rest of the presentation; a transition started
// from a message dispatched during another's wait shares the flag as it stands.
class CTransitionNesting
{
  public:
    CTransitionNesting();
    ~CTransitionNesting();

    CTransitionNesting(const CTransitionNesting&) = delete;
    CTransitionNesting& operator=(const CTransitionNesting&) = delete;
};

// Transitions running on the calling thread, this one included.
DWORD GetTransitionDepth();
