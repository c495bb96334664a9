// The generator and the count of running transitions in a process that had no thread-local
// storage slot left for them: the generator's state is then one value that every thread shares,
// and the draws still follow the run-time's recurrence; a thread's end takes nothing from the
// count.
#include "dissolve/abort_flag.h"
#include "dissolve/dissolve_random.h"
#include "tests/oracle/reference_steps.h"

#include "platform/sim/sim_control.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// Constructed before the objects of the default order, the slots among them, so the stand-in
// refuses those slots.
struct CNoTlsSlotsLeft
{
    CNoTlsSlotsLeft()
    {
        sim::RefuseTlsSlots(true);
    }
};
__attribute__((init_priority(101))) CNoTlsSlotsLeft g_noTlsSlotsLeft;

TEST(DissolveRandomWithoutTlsTest, SeedsAndDrawsAsWithASlot)
{
    struct Case
    {
        DWORD dwSeed;
        INT nCount; // 0: a plain draw
        INT nExpected;
    };
    // Seed 1 draws 41, 18467, 6334; seed 0 draws 38, 7719.
    const Case kCases[] = {
        {1, 0, 41},
        {0, 0, 38},
        {1, 6, 41 % 6},
        {1, 32769, ((41 << 15) | 18467) % 32769},
        {0, 1 << 30, (38 << 15) | 7719},
    };
    for (const Case& c : kCases)
    {
        SeedDissolveRandom(c.dwSeed);
        INT nDrawn = c.nCount == 0 ? DrawDissolveRandom() : DrawBlockIndex(c.nCount);
        EXPECT_EQ(c.nExpected, nDrawn) << "seed " << c.dwSeed << ", count " << c.nCount;
    }
    SeedDissolveRandom(1);
    DrawDissolveRandom();
    EXPECT_EQ(18467, DrawDissolveRandom()) << "expected the state to move on with each draw";
}

TEST(DissolveRandomWithoutTlsTest, EveryThreadSharesTheOneState)
{
    SeedDissolveRandom(1);
    EXPECT_EQ(41, DrawDissolveRandom());
    INT nOther = -1;
    std::thread thread([&nOther] { nOther = DrawDissolveRandom(); });
    thread.join();
    EXPECT_EQ(18467, nOther) << "expected another thread to go on from this one's state";
    EXPECT_EQ(6334, DrawDissolveRandom()) << "expected the state the other thread left";
}

// With no slot per thread, nothing tells which thread runs what: a thread's end must not take a
// transition that still runs out of the count, or the next one would undo a click.
TEST(DissolveRandomWithoutTlsTest, ThreadEndTakesNothingFromTheCount)
{
    CRunningTransition running;
    std::thread ending([] { ForgetTransitionsOfEndingThread(); });
    ending.join();
    CutTransitionsShort();
    {
        CRunningTransition nested;
    }
    EXPECT_EQ(FALSE, ShouldContinueTransition()) << "the click was undone";
}

} // namespace
