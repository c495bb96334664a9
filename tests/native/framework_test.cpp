// The framework's list, object root and allocation path; built natively, against the stand-in's
// heap, and for Windows, where a pointer is 4 bytes and the 32-bit size guards are real.
#include "framework/allocator.h"
#include "framework/ob_array.h"
#include "framework/object.h"
#include "framework/object_pool.h"
#include "tests/native/heap_counts.h"

#ifndef _WIN32
#include "platform/sim/sim_control.h"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

class CCountedObject : public CObject
{
  public:
    CCountedObject(int nId) : m_nId(nId)
    {
        ++s_nLive;
    }
    ~CCountedObject() override
    {
        --s_nLive;
    }
    int m_nId;
    static int s_nLive;
};

int CCountedObject::s_nLive = 0;

class FrameworkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_nLiveAtStart = CountLiveHeapBlocks();
    }
    void TearDown() override
    {
#ifndef _WIN32
        sim::FailAllocationAfter(0);
        sim::SetAllocationLimit(sim::kDefaultAllocationLimit);
#endif
        EXPECT_EQ(m_nLiveAtStart, CountLiveHeapBlocks()) << "heap blocks left behind";
        EXPECT_EQ(0, CCountedObject::s_nLive);
    }
    long m_nLiveAtStart = 0;
};

TEST_F(FrameworkTest, SizedListHoldsNullEntries)
{
    const INT kSizes[] = {0, 1, 7, 100000};
    for (INT nSize : kSizes)
    {
        long nBefore = CountHeapRequests();
        CObArray list;
        EXPECT_EQ(0, list.GetSize());
        ASSERT_TRUE(list.SetSize(nSize)) << "size " << nSize;
        EXPECT_EQ(nSize, list.GetSize());
        if (kHeapCounted)
        {
            EXPECT_EQ(nSize == 0 ? 0 : 1, CountHeapRequests() - nBefore) << "size " << nSize;
        }
        for (INT i = 0; i < nSize; ++i)
            ASSERT_EQ(nullptr, list.GetAt(i)) << "size " << nSize << ", entry " << i;
    }
}

TEST_F(FrameworkTest, DestroyingTheListLeavesTheObjects)
{
    CObject* pObject = new CCountedObject(1);
    {
        CObArray list;
        ASSERT_TRUE(list.SetSize(1));
        list.SetAt(0, pObject);
    }
    EXPECT_EQ(1, CCountedObject::s_nLive);
    if (kHeapCounted)
    {
        EXPECT_EQ(m_nLiveAtStart + 1, CountLiveHeapBlocks());
    }
    delete pObject;
}

// A byte count past 32 bits is a failure, not a short block; so is a negative size. Natively
// the heap would refuse such a size anyway, so there the guard shows by the request it saves;
// in the 32-bit build a missing guard would wrap the count to a few bytes and succeed.
TEST_F(FrameworkTest, SizesPast32BitBytesFailWithoutAllocating)
{
    const INT kSizes[] = {-1, 1 << 30, 0x40000001, 0x7FFFFFFF};
    for (INT nSize : kSizes)
    {
        long nBefore = CountHeapRequests();
        CObArray list;
        EXPECT_FALSE(list.SetSize(nSize)) << "size " << nSize;
        if (kHeapCounted)
        {
            EXPECT_EQ(nBefore, CountHeapRequests()) << "size " << nSize << ": asked the heap";
        }
        EXPECT_EQ(0, list.GetSize()) << "size " << nSize;
    }
}

// What follows drives the stand-in's heap: failures on request and size limits.
#ifndef _WIN32

// Memory that runs out comes back as a result: a null object whose constructor never ran, an
// empty list, a null block; whether the heap refuses the next request or any of that size.
TEST_F(FrameworkTest, RunningOutOfMemoryIsReportedByTheResult)
{
    struct Case
    {
        const char* pszName;
        long nFailAt;   // the request that fails, 0: none
        size_t cbLimit; // the largest request the heap gives
    };
    const Case kCases[] = {
        {"the next request fails", 1, sim::kDefaultAllocationLimit},
        {"requests above 8 bytes fail", 0, 8},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        long nBefore = sim::CountAllocations();
        sim::FailAllocationAfter(c.nFailAt);
        sim::SetAllocationLimit(c.cbLimit);
        EXPECT_EQ(nullptr, new CCountedObject(1));
        EXPECT_EQ(0, CCountedObject::s_nLive) << "the constructor ran";

        CObArray list;
        sim::FailAllocationAfter(c.nFailAt);
        EXPECT_FALSE(list.SetSize(10));
        EXPECT_EQ(0, list.GetSize());

        sim::FailAllocationAfter(c.nFailAt);
        EXPECT_EQ(nullptr, AllocateFrameworkMemory(16));
        EXPECT_EQ(nBefore, sim::CountAllocations());
        sim::FailAllocationAfter(0);
        sim::SetAllocationLimit(sim::kDefaultAllocationLimit);
    }
}

// A failed resize leaves the list empty, its old storage released, and usable again.
TEST_F(FrameworkTest, FailedResizeLeavesAnEmptyList)
{
    CObArray list;
    ASSERT_TRUE(list.SetSize(4));
    long nLive = sim::CountLiveAllocations();
    sim::FailAllocationAfter(1);
    EXPECT_FALSE(list.SetSize(8));
    EXPECT_EQ(0, list.GetSize());
    EXPECT_EQ(nLive - 1, sim::CountLiveAllocations()) << "the old storage was kept";
    ASSERT_TRUE(list.SetSize(2));
    EXPECT_EQ(nullptr, list.GetAt(1));
}

// The pool serves objects from blocks of its own and gives the blocks back when it goes.
TEST_F(FrameworkTest, PoolServesObjectsFromLargerBlocks)
{
    struct Case
    {
        size_t cbObject, nPerBlock, nObjects;
        long nBlocks; // heap allocations expected
    };
    // object size, objects per block, objects taken, blocks allocated
    const Case kCases[] = {
        {20, 4, 0, 0}, {20, 4, 1, 1},      {20, 4, 4, 1},
        {20, 4, 5, 2}, {1, 1000, 2500, 3}, {24, 1, 3, 3},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.cbObject << " bytes, " << c.nPerBlock << " per block, "
                                        << c.nObjects << " taken");
        long nBefore = sim::CountAllocations();
        {
            CObjectPool pool(c.cbObject, c.nPerBlock);
            std::vector<unsigned char*> objects;
            for (size_t i = 0; i < c.nObjects; ++i)
            {
                unsigned char* pObject = static_cast<unsigned char*>(pool.Allocate());
                ASSERT_NE(nullptr, pObject);
                EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pObject) % alignof(std::max_align_t));
                std::memset(pObject, static_cast<int>(i & 0xFF), c.cbObject);
                objects.push_back(pObject);
            }
            // No object overlaps another.
            for (size_t i = 0; i < objects.size(); ++i)
                ASSERT_EQ(static_cast<unsigned char>(i & 0xFF), objects[i][c.cbObject - 1]);
            EXPECT_EQ(c.nBlocks, sim::CountAllocations() - nBefore);
        }
        EXPECT_EQ(m_nLiveAtStart, sim::CountLiveAllocations()) << "blocks outlived the pool";
    }
}

// A block that cannot be had is a null object; the pool keeps serving once memory is back.
TEST_F(FrameworkTest, PoolReturnsNullWhenABlockCannotBeHadAndKeepsNoneAfter)
{
    {
        CObjectPool pool(16, 2);
        EXPECT_NE(nullptr, pool.Allocate());
        EXPECT_NE(nullptr, pool.Allocate());
        long nLive = sim::CountLiveAllocations();
        sim::FailAllocationAfter(1);
        EXPECT_EQ(nullptr, pool.Allocate());
        EXPECT_EQ(nLive, sim::CountLiveAllocations());
        sim::FailAllocationAfter(0);
        EXPECT_NE(nullptr, pool.Allocate());
        // A block size that does not fit in size_t asks the heap for nothing.
        CObjectPool hugePool(SIZE_MAX / 2, 4);
        long nBefore = sim::CountAllocationRequests();
        EXPECT_EQ(nullptr, hugePool.Allocate());
        EXPECT_EQ(nBefore, sim::CountAllocationRequests());
    }
    EXPECT_EQ(m_nLiveAtStart, sim::CountLiveAllocations());
}

#endif // _WIN32

} // namespace
