// The state every transition in the process shares: how many are running, and whether a click
// has cut them short.
#pragma once

#include "platform/windows_api.h"

// FALSE once a click has cut the running transitions short.
BOOL ShouldContinueTransition();
// A click taken in a wait: every transition running in the process stops before its next copy.
void CutTransitionsShort();

// Lives for one transition call and counts it among the transitions running in the process, and
// on the calling thread. A call that starts when none runs anywhere re-arms the effect in the
// same step, so one click does not disable it for the rest of the presentation; a call that
// starts while another runs, nested or on another thread, keeps the state as it stands, so it
// cannot undo a click the running one has taken.
class CRunningTransition
{
  public:
    CRunningTransition();
    ~CRunningTransition();

    CRunningTransition(const CRunningTransition&) = delete;
    CRunningTransition& operator=(const CRunningTransition&) = delete;
};

// For the module's thread detach: the transitions the ending thread still runs will never return
// (a window procedure called ExitThread during a pause), so they stop counting as running and a
// later call can re-arm the effect. Without a slot of its own per thread nothing is known of
// them, and nothing is taken away.
void ForgetTransitionsOfEndingThread();
