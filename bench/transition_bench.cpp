// Under wine: a real delay-0 transition of Dissolve.tns between two DIB sections, timed beside
// baselines that make the same BitBlt calls in row-major and in random order; the parts of the
// work on their own; and the pacing of the waits.
#include "dissolve/block_order_index.h"
#include "dissolve/dissolve_block.h"
#include "dissolve/dissolve_random.h"
#include "framework/ob_array.h"
#include "framework/object_pool.h"
#include "tests/oracle/reference_steps.h"
#include "tests/windows/support/page_pixels.h"
#include "tests/windows/support/plugin_library.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double ThreadCpuMs()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    GetThreadTimes(GetCurrentThread(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    ULARGE_INTEGER kernel, user;
    kernel.LowPart = ftKernel.dwLowDateTime;
    kernel.HighPart = ftKernel.dwHighDateTime;
    user.LowPart = ftUser.dwLowDateTime;
    user.HighPart = ftUser.dwHighDateTime;
    return static_cast<double>(kernel.QuadPart + user.QuadPart) / 10000.0;
}

struct Rect
{
    int x, y, cx, cy;
};

// The grid's copies, clipped, in row-major order.
std::vector<Rect> GridCopies(int nWidth, int nHeight, int nBlockSize)
{
    std::vector<Rect> copies;
    for (int y = 0; y < nHeight; y += nBlockSize)
        for (int x = 0; x < nWidth; x += nBlockSize)
            copies.push_back(
                {x, y, std::min(nBlockSize, nWidth - x), std::min(nBlockSize, nHeight - y)});
    return copies;
}

double TimeCopies(HDC hdcDest, HDC hdcSrc, const std::vector<Rect>& copies)
{
    double dStart = Now();
    for (const Rect& rc : copies)
        BitBlt(hdcDest, rc.x, rc.y, rc.cx, rc.cy, hdcSrc, rc.x, rc.y, SRCCOPY);
    GdiFlush();
    return Now() - dStart;
}

double TimeTransition(PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition, HDC hdcDest, HDC hdcSrc,
                      int nWidth, int nHeight, int nBlockSize)
{
    char szSettings[32];
    std::snprintf(szSettings, sizeof(szSettings), "%d,0", nBlockSize);
    double dStart = Now();
    pfnTransition(hdcDest, hdcSrc, nWidth, nHeight, 0, 0, 0, szSettings);
    GdiFlush();
    return Now() - dStart;
}

// Best of the repetitions, run interleaved so that drift hits all three alike.
void CompareWithBaselines(PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition, int nWidth,
                          int nHeight, int nBlockSize, int nRepetitions)
{
    CPageImage source, dest;
    std::string strError;
    if (!source.Create(nWidth, nHeight, strError) || !dest.Create(nWidth, nHeight, strError))
    {
        std::printf("%dx%d: no DIB sections: %s\n", nWidth, nHeight, strError.c_str());
        return;
    }
    FillPattern(source);
    std::vector<Rect> rowMajor = GridCopies(nWidth, nHeight, nBlockSize);
    // The order a transition seeded now would reveal: the copies it must make, in its order.
    std::vector<Rect> randomOrder;
    {
        CBlockOrderIndex index;
        if (!index.Create(static_cast<INT>(rowMajor.size())))
        {
            std::printf("%dx%d: no memory for the index\n", nWidth, nHeight);
            return;
        }
        SeedDissolveRandom(static_cast<DWORD>(std::time(nullptr)));
        while (index.GetCount() > 0)
            randomOrder.push_back(rowMajor[index.TakeAt(DrawBlockIndex(index.GetCount()))]);
    }

    double dTransition = 1e30, dRowMajor = 1e30, dRandom = 1e30, dNoCopies = 1e30;
    for (int i = 0; i < nRepetitions; ++i)
    {
        dTransition =
            std::min(dTransition, TimeTransition(pfnTransition, dest.GetDC(), source.GetDC(),
                                                 nWidth, nHeight, nBlockSize));
        // Null device contexts: every copy fails at once, which leaves the transition's own work.
        dNoCopies = std::min(dNoCopies, TimeTransition(pfnTransition, nullptr, nullptr, nWidth,
                                                       nHeight, nBlockSize));
        dRowMajor = std::min(dRowMajor, TimeCopies(dest.GetDC(), source.GetDC(), rowMajor));
        dRandom = std::min(dRandom, TimeCopies(dest.GetDC(), source.GetDC(), randomOrder));
    }
    std::printf("%dx%d b%d: %zu blocks; transition %.1f ms, row-major copies %.1f ms, random-order "
                "copies %.1f ms; ratio %.2f to row-major, %.2f to random order; the transition "
                "with copies that fail at once %.1f ms\n",
                nWidth, nHeight, nBlockSize, rowMajor.size(), dTransition, dRowMajor, dRandom,
                dTransition / dRowMajor, dTransition / dRandom, dNoCopies);
}

// A record as it was before the pool: one heap block each.
class CHeapBlock : public CObject
{
  public:
    CHeapBlock(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom)
    {
        m_rcBlock = {nLeft, nTop, nRight, nBottom};
    }
    RECT m_rcBlock;
};

// The milliseconds one run of the work takes.
template <typename F> double TimeMs(F fnWork)
{
    double dStart = Now();
    fnWork();
    return Now() - dStart;
}

// The transition's own work without the copies, each part alone, on this platform's heap.
void TimeParts(int nWidth, int nHeight, int nBlockSize)
{
    INT nBlocks = static_cast<INT>(GridCopies(nWidth, nHeight, nBlockSize).size());

    double dRemoval = TimeMs(
        [nBlocks]
        {
            CObArray list;
            if (!list.SetSize(nBlocks))
            {
                std::printf("no memory for a list of %d entries\n", nBlocks);
                return;
            }
            SeedDissolveRandom(1);
            for (INT nCount = nBlocks; nCount > 0; --nCount)
                RemoveListEntry(list, DrawBlockIndex(nCount), nCount);
        });

    double dHeapRecords = TimeMs(
        [nBlocks]
        {
            CObArray list;
            if (!list.SetSize(nBlocks))
            {
                std::printf("no memory for a list of %d entries\n", nBlocks);
                return;
            }
            for (INT i = 0; i < nBlocks; ++i)
                list[i] = new CHeapBlock(i, 0, i + 4, 4);
            for (INT i = 0; i < nBlocks; ++i)
                delete list[i];
        });

    double dRecords = TimeMs(
        [nBlocks]
        {
            CObArray list;
            if (!list.SetSize(nBlocks))
            {
                std::printf("no memory for a list of %d entries\n", nBlocks);
                return;
            }
            CObjectPool pool(sizeof(CDissolveBlock), 4096);
            for (INT i = 0; i < nBlocks; ++i)
                list[i] = new (pool) CDissolveBlock(i, 0, i + 4, 4);
            for (INT i = 0; i < nBlocks; ++i)
                delete list[i];
        });

    double dIndex = TimeMs(
        [nBlocks]
        {
            CBlockOrderIndex index;
            if (!index.Create(nBlocks))
            {
                std::printf("no memory for an index of %d positions\n", nBlocks);
                return;
            }
            SeedDissolveRandom(1);
            volatile INT nSum = 0;
            while (index.GetCount() > 0)
                nSum = nSum + index.TakeAt(DrawBlockIndex(index.GetCount()));
        });

    double dDraws = TimeMs(
        [nBlocks]
        {
            volatile INT nSum = 0;
            SeedDissolveRandom(1);
            for (INT nCount = nBlocks; nCount > 0; --nCount)
                nSum = nSum + DrawBlockIndex(nCount);
        });

    std::printf("%dx%d b%d parts: draws with list removal %.1f ms, draws with the index %.2f ms, "
                "records one heap block each %.2f ms, records from the pool %.2f ms, draws alone "
                "%.2f ms\n",
                nWidth, nHeight, nBlockSize, dRemoval, dIndex, dHeapRecords, dRecords, dDraws);
}

// One block and one wait per call: the call's time is the wait's.
void TimePacing(PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition)
{
    CPageImage source, dest;
    std::string strError;
    if (!source.Create(4, 4, strError) || !dest.Create(4, 4, strError))
    {
        std::printf("pacing: no DIB sections: %s\n", strError.c_str());
        return;
    }
    const int kDelays[] = {1, 10, 50};
    for (int nDelay : kDelays)
    {
        int nCalls = nDelay == 1 ? 500 : nDelay == 10 ? 100 : 30;
        char szSettings[32];
        std::snprintf(szSettings, sizeof(szSettings), "4,%d", nDelay);
        double dCpuStart = ThreadCpuMs();
        DWORD dwTickStart = GetTickCount();
        double dStart = Now();
        for (int i = 0; i < nCalls; ++i)
            pfnTransition(dest.GetDC(), source.GetDC(), 4, 4, 0, 0, 0, szSettings);
        double dWall = (Now() - dStart) / nCalls;
        double dTicks = static_cast<double>(GetTickCount() - dwTickStart) / nCalls;
        double dCpu = (ThreadCpuMs() - dCpuStart) / nCalls;
        std::printf(
            "delay %d: mean wait %.2f ms (%.2f tick ms; the rule: at least %d), CPU %.3f ms "
            "per wait (%.1f%%), %d waits\n",
            nDelay, dWall, dTicks, nDelay + 1, dCpu, 100.0 * dCpu / dWall, nCalls);
    }
}

} // namespace

// Arguments: "big" adds 3840x2160.
int main(int argc, char** argv)
{
    CPluginLibrary library;
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition = library.FindTransition();
    if (pfnTransition == nullptr)
    {
        std::printf("Dissolve.tns or its transition export not found\n");
        return 1;
    }
    bool bBig = argc > 1 && std::strcmp(argv[1], "big") == 0;

    CompareWithBaselines(pfnTransition, 1920, 1080, 7, 15);
    CompareWithBaselines(pfnTransition, 1920, 1080, 4, 7);
    if (bBig)
        CompareWithBaselines(pfnTransition, 3840, 2160, 7, 5);
    TimeParts(1920, 1080, 7);
    TimeParts(1920, 1080, 4);
    if (bBig)
        TimeParts(3840, 2160, 7);
    TimePacing(pfnTransition);
    return 0;
}
