// A clean stand-in for every test, and the copies of its call log.
#pragma once

#include "dissolve/abort_flag.h"
#include "platform/sim/sim_control.h"

#include <gtest/gtest.h>

#include <vector>

// Undoes a click an earlier case left, as any transition does that starts while none runs.
inline void RearmTransitions()
{
    CRunningTransition rearm;
}

// True when no transition counts as running: one that starts now undoes a click. Leaves the
// effect re-armed then.
inline bool NoTransitionRuns()
{
    CutTransitionsShort();
    RearmTransitions();
    return ShouldContinueTransition() == TRUE;
}

class SimTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sim::EnableLog(true);
        sim::ClearLog();
        sim::ResetQueue();
        sim::SetTickCount(1000);
        sim::SetCalendarTime(1);
        sim::FailAllocationAfter(0);
        sim::SetAllocationLimit(sim::kDefaultAllocationLimit);
        sim::SetFreeAddressRanges({sim::kDefaultFreeAddressSpace});
        RearmTransitions();
        m_nLiveAtStart = sim::CountLiveAllocations();
    }

    void TearDown() override
    {
        sim::ResetQueue();
        sim::FailAllocationAfter(0);
        sim::SetAllocationLimit(sim::kDefaultAllocationLimit);
        EXPECT_EQ(m_nLiveAtStart, sim::CountLiveAllocations()) << "heap blocks left behind";
        EXPECT_EQ(0, sim::CountLiveReservations()) << "reservations left behind";
        EXPECT_TRUE(NoTransitionRuns()) << "transitions still counted as running";
        sim::SetFreeAddressRanges({sim::kDefaultFreeAddressSpace});
    }

    long m_nLiveAtStart = 0;
};

struct Copy
{
    int x, y, cx, cy;
    bool operator==(const Copy& other) const
    {
        return x == other.x && y == other.y && cx == other.cx && cy == other.cy;
    }
    // Sorts by row, then column, then size: (8,0) comes before (0,4). Copies that differ in size
    // alone stay distinct, in line with operator==.
    bool operator<(const Copy& other) const
    {
        if (y != other.y)
            return y < other.y;
        if (x != other.x)
            return x < other.x;
        if (cx != other.cx)
            return cx < other.cx;
        return cy < other.cy;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Copy& copy)
{
    return os << "(" << copy.x << "," << copy.y << " " << copy.cx << "x" << copy.cy << ")";
}

// The destination rectangles of the logged copies, in order, optionally of one destination.
inline std::vector<Copy> LoggedCopies(HDC hdcDest = nullptr, bool bAnyDest = true)
{
    std::vector<Copy> copies;
    for (const sim::Call& call : sim::GetLoggedCalls(sim::CallKind::BitBlt))
    {
        // A handle alone filters nothing, as bAnyDest defaults to true; pass false with it.
        if (bAnyDest || call.hdcDest == hdcDest)
            copies.push_back({call.x, call.y, call.cx, call.cy});
    }
    return copies;
}
