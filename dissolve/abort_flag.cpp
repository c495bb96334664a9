// The process-wide abort flag and the per-thread nesting depth of transitions.
#include "dissolve/abort_flag.h"

#include "dissolve/thread_slot.h"

BOOL g_bContinueTransition = TRUE;

namespace
{

CThreadSlot g_slotTransitionDepth;

} // namespace

CTransitionNesting::CTransitionNesting()
{
    DWORD dwDepth = g_slotTransitionDepth.GetValue() + 1;
    g_slotTransitionDepth.SetValue(dwDepth);
    if (dwDepth == 1)
        g_bContinueTransition = TRUE;
}

CTransitionNesting::~CTransitionNesting()
{
    g_slotTransitionDepth.SetValue(g_slotTransitionDepth.GetValue() - 1);
}

DWORD GetTransitionDepth()
{
    return g_slotTransitionDepth.GetValue();
}
