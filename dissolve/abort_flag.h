// The process-wide abort flag of the transition, and the count of running transitions that
// decides when it is set again.
#pragma once

#include "platform/windows_api.h"

// Set at load; cleared by the wait on a left click or the space bar.
extern BOOL g_bContinueTransition;

// Transitions running in the process, on every thread, nested ones included.
extern volatile LONG g_nRunningTransitions;

// Lives for one transition call. A call that starts when no transition runs anywhere sets the
// flag again, so one click does not disable the effect for the rest of the presentation; a call
// nested in another, or started on a second thread while one runs, shares the flag as it stands,
// so that it cannot undo a click the running one has just taken.
class CTransitionNesting
{
  public:
    CTransitionNesting();
    ~CTransitionNesting();

    CTransitionNesting(const CTransitionNesting&) = delete;
    CTransitionNesting& operator=(const CTransitionNesting&) = delete;
};
