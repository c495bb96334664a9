// The generator: the run-time's recurrence, its state kept per thread.
#include "dissolve/dissolve_random.h"
#include "tests/oracle/reference_steps.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

std::vector<INT> Draws(int nCount)
{
    std::vector<INT> draws;
    for (int i = 0; i < nCount; ++i)
        draws.push_back(DrawDissolveRandom());
    return draws;
}

TEST(DissolveRandomTest, SeedOneGivesTheKnownSequence)
{
    SeedDissolveRandom(1);
    EXPECT_EQ((std::vector<INT>{41, 18467, 6334, 26500, 19169, 15724}), Draws(6));
    SeedDissolveRandom(0);
    EXPECT_EQ((std::vector<INT>{38, 7719, 21238, 2437}), Draws(4));
}

TEST(DissolveRandomTest, JoinsTwoDrawsAbove32768)
{
    struct Case
    {
        INT nCount;
        INT nExpected;
    };
    // count, first index for seed 1 (draws 41 then 18467)
    const Case kCases[] = {
        {1, 0},
        {6, 41 % 6},
        {32768, 41},
        {32769, ((41 << 15) | 18467) % 32769},
        {1 << 30, (41 << 15) | 18467},
    };
    for (const Case& c : kCases)
    {
        SeedDissolveRandom(1);
        EXPECT_EQ(c.nExpected, DrawBlockIndex(c.nCount)) << "count " << c.nCount;
    }
}

TEST(DissolveRandomTest, EachThreadHasItsOwnState)
{
    SeedDissolveRandom(1);
    EXPECT_EQ(41, DrawDissolveRandom());
    std::vector<INT> other;
    std::thread thread(
        [&other]
        {
            SeedDissolveRandom(0);
            other = Draws(2);
        });
    thread.join();
    EXPECT_EQ((std::vector<INT>{38, 7719}), other);
    EXPECT_EQ(18467, DrawDissolveRandom()) << "another thread moved this one's state";
}

} // namespace
