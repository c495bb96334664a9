// How many blocks a CBlockTracker has looked at: a count it keeps for its cost alone, which
// nothing in the host reads, so its header offers no accessor and the tests take their own.
#pragma once

#include "host/recorder/block_tracker.h"

long long LooksTaken(const CBlockTracker& tracker);

// The names in an explicit instantiation are not access-checked, so the member pointer may name
// the private count; the friend defined here is the function declared above.
template <long long CBlockTracker::*pLooks> struct CBlockTrackerLooks
{
    friend long long LooksTaken(const CBlockTracker& tracker)
    {
        return tracker.*pLooks;
    }
};
template struct CBlockTrackerLooks<&CBlockTracker::m_llLooks>;
