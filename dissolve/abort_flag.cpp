// The process-wide abort flag and the count of transitions running in the process.
#include "dissolve/abort_flag.h"

BOOL g_bContinueTransition = TRUE;

volatile LONG g_nRunningTransitions = 0;

CTransitionNesting::CTransitionNesting()
{
    if (InterlockedIncrement(&g_nRunningTransitions) == 1)
        g_bContinueTransition = TRUE;
}

CTransitionNesting::~CTransitionNesting()
{
    InterlockedDecrement(&g_nRunningTransitions);
}
