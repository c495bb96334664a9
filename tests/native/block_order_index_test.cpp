// The order-statistic index against a plain vector that erases the taken entry; built natively
// and for Windows alike.
#include "dissolve/block_order_index.h"
#include "tests/native/heap_counts.h"

#ifndef _WIN32
#include "platform/sim/sim_control.h"
#endif

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// Sizes around a word (32 positions) and each eighth-power multiple of it, where the tree gains
// a level and the last node of a level is full or holds one.
const INT kSizes[] = {1,   2,   3,    5,    31,   32,    33,    100,   255,
                      256, 257, 2047, 2048, 2049, 16383, 16384, 16385, 40000};

TEST(BlockOrderIndexTest, TakesTheSamePositionsAsErasingFromAVector)
{
    std::mt19937 engine(42);
    for (INT nSize : kSizes)
    {
        for (int nRun = 0; nRun < 4; ++nRun)
        {
            CBlockOrderIndex index;
            ASSERT_TRUE(index.Create(nSize)) << "size " << nSize;
            std::vector<INT> remaining(static_cast<size_t>(nSize));
            for (INT i = 0; i < nSize; ++i)
                remaining[i] = i;
            // Run 0 always takes the last, run 1 the first, the others at random.
            while (!remaining.empty())
            {
                ASSERT_EQ(static_cast<INT>(remaining.size()), index.GetCount());
                INT nRank = nRun == 0   ? index.GetCount() - 1
                            : nRun == 1 ? 0
                                        : static_cast<INT>(engine() % remaining.size());
                INT nExpected = remaining[nRank];
                remaining.erase(remaining.begin() + nRank);
                ASSERT_EQ(nExpected, index.TakeAt(nRank))
                    << "size " << nSize << ", run " << nRun << ", rank " << nRank;
            }
            EXPECT_EQ(0, index.GetCount());
        }
    }
}

TEST(BlockOrderIndexTest, EmptyIndexAllocatesNothing)
{
    long nBefore = CountHeapRequests();
    CBlockOrderIndex index;
    EXPECT_TRUE(index.Create(0));
    EXPECT_EQ(0, index.GetCount());
    if (kHeapCounted)
    {
        EXPECT_EQ(nBefore, CountHeapRequests());
    }
}

// The largest count an INT holds needs about 575 MB: where the heap gives it, the far end of
// every level is reached without a wrap; where it cannot, the index is left empty.
TEST(BlockOrderIndexTest, LargestCountServesItsFarEndOrFailsEmpty)
{
    CBlockOrderIndex index;
    if (!index.Create(0x7FFFFFFF))
    {
        EXPECT_EQ(0, index.GetCount());
        return;
    }
    EXPECT_EQ(0x7FFFFFFF, index.GetCount());
    EXPECT_EQ(0x7FFFFFFE, index.TakeAt(0x7FFFFFFE));
    EXPECT_EQ(0, index.TakeAt(0));
    EXPECT_EQ(0x40000001, index.TakeAt(0x40000000));
    EXPECT_EQ(0x7FFFFFFD, index.TakeAt(index.GetCount() - 1));
    EXPECT_EQ(0x7FFFFFFB, index.GetCount());
}

#ifndef _WIN32

// Memory that cannot be had leaves the index empty, holding nothing.
TEST(BlockOrderIndexTest, CreateReportsMemoryThatCannotBeHad)
{
    struct Case
    {
        const char* pszName;
        long nFailAt;   // the request that fails, 0: none
        size_t cbLimit; // the largest request the heap gives
    };
    const Case kCases[] = {
        {"the heap refuses the request", 1, sim::kDefaultAllocationLimit},
        {"larger than the heap gives", 0, 1024},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        long nLive = sim::CountLiveAllocations();
        {
            sim::FailAllocationAfter(c.nFailAt);
            sim::SetAllocationLimit(c.cbLimit);
            CBlockOrderIndex index;
            EXPECT_FALSE(index.Create(40000));
            sim::FailAllocationAfter(0);
            sim::SetAllocationLimit(sim::kDefaultAllocationLimit);
            EXPECT_EQ(0, index.GetCount());
            EXPECT_EQ(nLive, sim::CountLiveAllocations());
        }
        EXPECT_EQ(nLive, sim::CountLiveAllocations());
    }
}
#endif // _WIN32

} // namespace
