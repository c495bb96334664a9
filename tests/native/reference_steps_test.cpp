// The reference's removal from the list, on which the differential test's verdicts rest.
#include "tests/oracle/reference_steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class CNumbered : public CObject
{
  public:
    explicit CNumbered(int nId) : m_nId(nId) {}
    int m_nId;
};

// What remains keeps its order, the freed places at the end are null, and the list keeps its size.
TEST(ReferenceStepsTest, RemovalMovesLaterEntriesDown)
{
    struct Case
    {
        std::vector<INT> removals;
        std::vector<int> remaining;
    };
    // positions removed in turn, ids left (the list starts as 0..5)
    const Case kCases[] = {
        {{5, 2, 2, 1, 1, 0}, {}}, {{0}, {1, 2, 3, 4, 5}}, {{5}, {0, 1, 2, 3, 4}},
        {{2, 2}, {0, 1, 4, 5}},   {{1, 3, 0}, {2, 3, 5}},
    };
    for (const Case& c : kCases)
    {
        CNumbered objects[6] = {CNumbered(0), CNumbered(1), CNumbered(2),
                                CNumbered(3), CNumbered(4), CNumbered(5)};
        CObArray list;
        ASSERT_TRUE(list.SetSize(6));
        for (INT i = 0; i < 6; ++i)
            list[i] = &objects[i];
        INT nCount = 6;
        for (INT nPosition : c.removals)
            RemoveListEntry(list, nPosition, nCount--);

        ASSERT_EQ(6, list.GetSize());
        std::vector<int> remaining;
        for (INT i = 0; i < nCount; ++i)
            remaining.push_back(static_cast<CNumbered*>(list.GetAt(i))->m_nId);
        EXPECT_EQ(c.remaining, remaining);
        for (INT i = nCount; i < 6; ++i)
            EXPECT_EQ(nullptr, list.GetAt(i)) << "place " << i << " after the removals";
    }
}

} // namespace
