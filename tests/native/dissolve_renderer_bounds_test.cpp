// Grids too large for the list or for the process, given to the renderer; built natively and
// for Windows alike, since only the 32-bit build holds a pointer in 4 bytes, where a byte count
// of 2^32 would wrap.
#include "dissolve/dissolve_renderer.h"
#include "tests/native/heap_counts.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// Sizes whose count or byte size 32 bits cannot hold, or whose list and records could never fit
// in 2 GB, end the call before anything is asked of the heap. Natively such a request would be
// refused anyway, so the count of requests shows the guard; in the 32-bit build a wrapped byte
// count would give a short list that the grid then overruns, and a grid past 2 GB would take
// the host's memory for seconds before it failed.
TEST(DissolveRendererBoundsTest, HugeGridsFailWithoutAllocating)
{
    struct HugeCase
    {
        const char* pszName;
        int nWidth, nHeight;
    };
    const HugeCase kCases[] = {
        {"count overflows", INT_MAX, INT_MAX},
        {"count 2^31", 65536 * 4, 32768 * 4},
        {"count 2^30: 2^32 bytes of 4-byte pointers", 32768 * 4, 32768 * 4},
        {"count 2^30 + 2^15: wrapped, a 128 KB list", 32768 * 4 + 4, 32767 * 4 + 1},
        {"46341x46341: 134 million blocks, about 3.2 GB", 46341, 46341},
        {"65536x32768: 2^27 blocks, about 3.2 GB", 65536, 32768},
    };
    for (const HugeCase& c : kCases)
    {
        long nRequests = CountHeapRequests();
        RunDissolveTransition(nullptr, nullptr, c.nWidth, c.nHeight, 0, 0, 4, 1);
        if (kHeapCounted)
        {
            EXPECT_EQ(nRequests, CountHeapRequests()) << c.pszName << ": asked the heap";
        }
    }
}

} // namespace
