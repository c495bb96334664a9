// The transition against the stand-in: grid, order, batches, aborts, nesting and failures.
#include "dissolve/abort_flag.h"
#include "dissolve/dissolve_block.h"
#include "dissolve/dissolve_random.h"
#include "dissolve/dissolve_renderer.h"
#include "settings_text/transition_settings.h"
#include "tests/native/call_sequence.h"
#include "tests/native/sim_fixture.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <future>
#include <new>
#include <thread>

namespace
{

HDC const kDest = reinterpret_cast<HDC>(0x1000);
HDC const kSource = reinterpret_cast<HDC>(0x2000);

void Transition(int nWidth, int nHeight, const char* pszSettings, int nOffsetX = 0,
                int nOffsetY = 0, HDC hdcDest = kDest, HDC hdcSrc = kSource)
{
    // As the export does: the text read, the values handed over.
    TransitionSettings settings = ParseTransitionSettings(pszSettings);
    RunDissolveTransition(hdcDest, hdcSrc, nWidth, nHeight, nOffsetX, nOffsetY, settings.nBlockSize,
                          settings.nDelay);
}

// One of the stand-in's pixel surfaces, for the test's scope.
class CSurface
{
  public:
    CSurface(int nWidth, int nHeight, uint32_t uFill)
        : m_hdc(sim::CreateSurface(nWidth, nHeight, uFill))
    {
    }
    ~CSurface()
    {
        sim::DestroySurface(m_hdc);
    }
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    HDC Get() const
    {
        return m_hdc;
    }

  private:
    HDC m_hdc;
};

class DissolveRendererTest : public SimTest
{
};

struct GridCase
{
    const char* pszName;
    int nWidth, nHeight, nOffsetX, nOffsetY;
    const char* pszSettings;
    std::vector<Copy> expected; // sorted
};

// name, width, height, x and y offset, settings, the copies as a set
const GridCase kGridCases[] = {
    {"21x14 b7: six whole blocks",
     21,
     14,
     0,
     0,
     "7,0",
     {{0, 0, 7, 7}, {7, 0, 7, 7}, {14, 0, 7, 7}, {0, 7, 7, 7}, {7, 7, 7, 7}, {14, 7, 7, 7}}},
    {"20x10 b7: last column and row clipped",
     20,
     10,
     0,
     0,
     "7,0",
     {{0, 0, 7, 7}, {7, 0, 7, 7}, {14, 0, 6, 7}, {0, 7, 7, 3}, {7, 7, 7, 3}, {14, 7, 6, 3}}},
    {"20x10 b7 offset 100,50",
     20,
     10,
     100,
     50,
     "7,0",
     {{100, 50, 7, 7},
      {107, 50, 7, 7},
      {114, 50, 6, 7},
      {100, 57, 7, 3},
      {107, 57, 7, 3},
      {114, 57, 6, 3}}},
    {"100x50 b300: one clipped block", 100, 50, 0, 0, "300,0", {{0, 0, 100, 50}}},
    {"negative offset", 8, 4, -3, -10, "4,0", {{-3, -10, 4, 4}, {1, -10, 4, 4}}},
    {"null settings: b7", 21, 7, 0, 0, nullptr, {{0, 0, 7, 7}, {7, 0, 7, 7}, {14, 0, 7, 7}}},
    {"block size clamped to 4", 8, 4, 0, 0, "1,0", {{0, 0, 4, 4}, {4, 0, 4, 4}}},
    // Coordinates past 2^31 - 1 stop there instead of wrapping.
    {"offset near 2^31",
     21,
     7,
     INT_MAX - 10,
     0,
     "7,0",
     {{INT_MAX - 10, 0, 7, 7}, {INT_MAX - 3, 0, 3, 7}, {INT_MAX, 0, 0, 7}}},
    {"y offset near 2^31",
     7,
     14,
     0,
     INT_MAX - 5,
     "7,0",
     {{0, INT_MAX - 5, 7, 5}, {0, INT_MAX, 7, 0}}},
    {"width 0", 0, 100, 0, 0, "7,0", {}},
    {"height 0", 100, 0, 0, 0, "7,0", {}},
    {"negative width acts as 0", -5, 100, 0, 0, "7,0", {}},
    {"negative height acts as 0", 100, -1, 0, 0, "7,0", {}},
    {"both negative", -100, -100, 0, 0, "4,1", {}},
};

TEST_F(DissolveRendererTest, CopiesTheGridClippedAndOffset)
{
    for (const GridCase& c : kGridCases)
    {
        SCOPED_TRACE(c.pszName);
        sim::ClearLog();
        Transition(c.nWidth, c.nHeight, c.pszSettings, c.nOffsetX, c.nOffsetY);
        std::vector<Copy> copies = LoggedCopies();
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(c.expected, copies);
        for (const sim::Call& call : sim::GetLoggedCalls(sim::CallKind::BitBlt))
        {
            EXPECT_EQ(kDest, call.hdcDest);
            EXPECT_EQ(kSource, call.hdcSrc);
            EXPECT_EQ(call.x, call.x1);
            EXPECT_EQ(call.y, call.y1);
            EXPECT_EQ(static_cast<DWORD>(SRCCOPY), call.dwRop);
        }
        if (c.expected.empty())
        {
            EXPECT_EQ(0u, sim::CountLoggedCalls(sim::CallKind::GetTickCount)) << "a wait ran";
        }
    }
}

// A side that covers no block, however long the other: nothing asked of the heap, no call made.
TEST_F(DissolveRendererTest, EmptyOrNegativeSizeBuildsNothing)
{
    struct EmptyCase
    {
        int nWidth, nHeight;
    };
    const EmptyCase kCases[] = {{-7, 700}, {700, -7}, {0, INT_MAX}, {INT_MAX, 0}, {INT_MIN, 4}};
    for (const EmptyCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.nWidth << "x" << c.nHeight);
        sim::ClearLog();
        long nBefore = sim::CountAllocationRequests();
        Transition(c.nWidth, c.nHeight, "4,1");
        EXPECT_EQ(nBefore, sim::CountAllocationRequests());
        EXPECT_TRUE(sim::GetLog().empty());
    }
}

// Seeded with 1, the draws 41, 18467, 6334, 26500, 19169, 15724 remove positions 5, 2, 2, 1, 1,
// 0 of the 3x2 list.
TEST_F(DissolveRendererTest, SeedOneRevealsTheKnownOrder)
{
    sim::SetCalendarTime(1);
    Transition(20, 10, "7,0");
    const std::vector<Copy> expected = {{14, 7, 6, 3}, {14, 0, 6, 7}, {0, 7, 7, 3},
                                        {7, 0, 7, 7},  {7, 7, 7, 3},  {0, 0, 7, 7}};
    EXPECT_EQ(expected, LoggedCopies());
}

TEST_F(DissolveRendererTest, SameSecondSameOrder)
{
    sim::SetCalendarTime(1234567);
    Transition(200, 100, "4,0");
    std::vector<Copy> first = LoggedCopies();
    sim::ClearLog();
    Transition(200, 100, "4,0");
    EXPECT_EQ(first, LoggedCopies());
    sim::ClearLog();
    sim::SetCalendarTime(1234568);
    Transition(200, 100, "4,0");
    EXPECT_NE(first, LoggedCopies());
}

struct BatchCase
{
    int nWidth, nHeight; // at block size 4
    std::vector<int> batches;
};

// width, height, the expected batch sizes (one wait after each)
const BatchCase kBatchCases[] = {
    {4, 4, {1}}, {400, 4, {100}}, {404, 4, {100, 1}}, {1000, 4, {100, 100, 50}}, {40, 40, {100}},
};

// Delay 1: each wait ends at its third check, two milliseconds on.
TEST_F(DissolveRendererTest, BatchesOfHundredWithAWaitAfterEach)
{
    for (const BatchCase& c : kBatchCases)
    {
        std::string strCase = std::to_string(c.nWidth) + "x" + std::to_string(c.nHeight);
        sim::ClearLog();
        DWORD dwTick = sim::ReadTickCount();
        Transition(c.nWidth, c.nHeight, "4,1");
        CCallSequence expected;
        for (int nBatch : c.batches)
        {
            expected.Then(AnyCopy(), static_cast<size_t>(nBatch)).ThenEmptyWait(dwTick, 2);
            dwTick += 2;
        }
        EXPECT_TRUE(CallLogMatches(strCase.c_str(), expected.Calls()));
    }
}

TEST_F(DissolveRendererTest, DelayZeroNeverWaits)
{
    HWND hwnd = sim::CreateTestWindow(nullptr);
    PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
    Transition(400, 400, "4,0");
    EXPECT_EQ(10000u, LoggedCopies().size());
    EXPECT_EQ(0u, sim::CountLoggedCalls(sim::CallKind::GetTickCount));
    EXPECT_EQ(1u, sim::CountQueuedMessages()) << "the click was taken from the queue";
    EXPECT_EQ(TRUE, ShouldContinueTransition());
    sim::DestroyTestWindow(hwnd);
}

// The single draw up to 32,768 blocks, two draws joined above: with seed 1 the generator gives
// 41, 18467, 6334, 26500, ...
struct DrawCase
{
    const char* pszName;
    int nColumns, nRows;
    std::vector<int> firstPositions; // grid positions (row-major) of the first copies
};

const DrawCase kDrawCases[] = {
    // 41; 18467 past the gap at 41 is 18468; 6334 past 41 is 6335.
    {"32,768 blocks: one draw each", 256, 128, {41, 18468, 6335}},
    // ((41 << 15) | 18467) % 32769 = 18426; then 32,768 left: single draws 6334, and 26500
    // past the gaps at 6334 and 18426.
    {"32,769 blocks: two draws, then one", 331, 99, {18426, 6334, 26502}},
};

TEST_F(DissolveRendererTest, DrawsOneValueUpTo32768BlocksAndTwoAbove)
{
    for (const DrawCase& c : kDrawCases)
    {
        SCOPED_TRACE(c.pszName);
        sim::ClearLog();
        sim::SetCalendarTime(1);
        Transition(c.nColumns * 4, c.nRows * 4, "4,0");
        std::vector<Copy> copies = LoggedCopies();
        ASSERT_EQ(static_cast<size_t>(c.nColumns) * c.nRows, copies.size());
        for (size_t i = 0; i < c.firstPositions.size(); ++i)
        {
            int nPosition = c.firstPositions[i];
            Copy expected = {nPosition % c.nColumns * 4, nPosition / c.nColumns * 4, 4, 4};
            EXPECT_EQ(expected, copies[i]) << "copy " << i;
        }
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(copies.end(), std::adjacent_find(copies.begin(), copies.end()))
            << "a block was copied twice";
    }
}

// 1024x768 b4: 49,152 blocks; the bottom quarter is 12,288 of them. Among the first 16,384
// copies chance puts about a quarter there; one 15-bit draw would put almost none.
TEST_F(DissolveRendererTest, BottomQuarterAppearsEarlyAsOftenAsChance)
{
    const DWORD kSeeds[] = {1, 1700000000u, 4000000000u};
    sim::EnableLog(true);
    for (DWORD dwSeed : kSeeds)
    {
        SCOPED_TRACE(testing::Message() << "seed " << dwSeed);
        sim::ClearLog();
        sim::SetCalendarTime(dwSeed);
        Transition(1024, 768, "4,0");
        std::vector<Copy> copies = LoggedCopies();
        ASSERT_EQ(49152u, copies.size());
        int nBottom = 0;
        for (size_t i = 0; i < 16384; ++i)
        {
            if (copies[i].y >= 576)
                ++nBottom;
        }
        // Expected 4,096, standard deviation about 45.
        EXPECT_GT(nBottom, 3800);
        EXPECT_LT(nBottom, 4400);
    }
}

// The click reaches the wait at a tick inside the k-th wait; each wait of delay 3 spans 4 ticks.
TEST_F(DissolveRendererTest, AbortInKthWaitLeavesHundredTimesKCopies)
{
    struct AbortCase
    {
        UINT message;
        WPARAM wParam;
        int nWait;
    };
    const AbortCase kCases[] = {
        {WM_LBUTTONDOWN, 0, 1},
        {WM_LBUTTONDOWN, 0, 2},
        {WM_KEYDOWN, VK_SPACE, 3},
        {WM_KEYDOWN, VK_SPACE, 9},
    };
    HWND hwnd = sim::CreateTestWindow(nullptr);
    for (const AbortCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "message " << c.message << ", wait " << c.nWait);
        sim::ClearLog();
        sim::ResetQueue();
        DWORD dwStart = sim::ReadTickCount();
        sim::PostMessageAtTick(dwStart + 4 * (c.nWait - 1) + 2, hwnd, c.message, c.wParam, 0);
        Transition(160, 100, "4,3"); // 1,000 blocks
        // Whole waits before the k-th; in it the click is taken at the third check, swallowed,
        // and the wait still runs to its end; no batch follows.
        CCallSequence expected;
        DWORD dwWait = dwStart;
        for (int nWait = 1; nWait < c.nWait; ++nWait, dwWait += 4)
            expected.Then(AnyCopy(), 100).ThenEmptyWait(dwWait, 4);
        expected.Then(AnyCopy(), 100).Then(TickRead(dwWait)).ThenIdleChecks(dwWait, 2);
        expected.Then(Taken(c.message)).ThenIdleChecks(dwWait + 2, 2);
        std::string strCase =
            "message " + std::to_string(c.message) + " in wait " + std::to_string(c.nWait);
        EXPECT_TRUE(CallLogMatches(strCase.c_str(), expected.Calls()));
        EXPECT_EQ(FALSE, ShouldContinueTransition());

        // The next transition runs in full.
        sim::ClearLog();
        Transition(160, 100, "4,0");
        EXPECT_EQ(1000u, LoggedCopies().size());
        EXPECT_EQ(TRUE, ShouldContinueTransition());
    }
    sim::DestroyTestWindow(hwnd);
}

// The host's window asks to quit while the transition pauses, as one that closes its main window
// would.
LRESULT CALLBACK QuitOnUserMessage(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_USER)
        PostQuitMessage(42);
    return 0;
}

// A quit request in the first wait ends it, and every later wait ends as soon as it sees the
// request again: the rest of the page is copied without pausing, and the request is still there
// for the host's own loop.
TEST_F(DissolveRendererTest, QuitInAWaitEndsEveryLaterWait)
{
    HWND hwnd = sim::CreateTestWindow(QuitOnUserMessage);
    const DWORD dwStart = sim::ReadTickCount();
    sim::PostMessageAtTick(dwStart + 5, hwnd, WM_USER, 0, 0);
    Transition(160, 100, "4,20"); // 1,000 blocks: ten waits of 20 ms
    EXPECT_EQ(1000u, LoggedCopies().size());
    EXPECT_EQ(5u, sim::ReadTickCount() - dwStart) << "a wait went on after the quit request";
    EXPECT_EQ(5u, sim::CountLoggedCalls(sim::CallKind::Sleep));
    int nExitCode = 0;
    EXPECT_TRUE(sim::GetPendingQuit(&nExitCode));
    EXPECT_EQ(42, nExitCode);
    sim::DestroyTestWindow(hwnd);
}

// A click on another thread cuts the batch being copied short: the copies stop at the next block,
// not at the end of the batch. The hook clears the state right after the k-th copy.
TEST_F(DissolveRendererTest, ClickDuringABatchStopsTheCopiesAtTheNextBlock)
{
    const size_t kCopiesBeforeClick[] = {1, 37, 99, 100, 101, 250};
    for (size_t nCopies : kCopiesBeforeClick)
    {
        SCOPED_TRACE(testing::Message() << "click after copy " << nCopies);
        sim::ClearLog();
        sim::RunAfterBitBlt(nCopies, [] { CutTransitionsShort(); });
        Transition(160, 100, "4,3"); // 1,000 blocks
        sim::RunAfterBitBlt(0, nullptr);
        EXPECT_EQ(nCopies, LoggedCopies().size());
        EXPECT_EQ(FALSE, ShouldContinueTransition());
    }
}

// The pages themselves: run to its end, the destination shows the source inside the page and its
// old pixels around it; cut short, exactly the blocks copied so far show the new page.
TEST_F(DissolveRendererTest, DestinationShowsTheSourceWhereBlocksWereCopied)
{
    struct PixelCase
    {
        const char* pszName;
        int nWidth, nHeight, nOffsetX, nOffsetY;
        const char* pszSettings;
        int nClickInWait; // 0: no click
        size_t nCopies;
    };
    // name, page size, offset, settings, the wait a click reaches, the copies made
    const PixelCase kCases[] = {
        {"to the end: last column 3 wide, last row 2 high", 63, 30, 5, 3, "4,0", 0, 128},
        {"to the end: one block larger than the page", 10, 6, 2, 1, "300,0", 0, 1},
        {"cut short in the first wait", 63, 30, 5, 3, "4,3", 1, 100},
    };
    const int kMargin = 4; // right of and below the page: no copy may reach it
    const uint32_t kOldPage = 0xFF000000u;
    // Every source pixel differs, so a block taken from the wrong place shows.
    auto NewPixel = [](int x, int y) { return static_cast<uint32_t>(y) << 12 | x; };

    HWND hwnd = sim::CreateTestWindow(nullptr);
    for (const PixelCase& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        sim::ClearLog();
        sim::ResetQueue();
        const int nSurfaceWidth = c.nOffsetX + c.nWidth + kMargin;
        const int nSurfaceHeight = c.nOffsetY + c.nHeight + kMargin;
        CSurface dest(nSurfaceWidth, nSurfaceHeight, kOldPage);
        CSurface source(nSurfaceWidth, nSurfaceHeight, 0);
        for (int y = 0; y < nSurfaceHeight; ++y)
        {
            for (int x = 0; x < nSurfaceWidth; ++x)
                sim::SetSurfacePixel(source.Get(), x, y, NewPixel(x, y));
        }
        if (c.nClickInWait > 0)
        {
            sim::PostMessageAtTick(sim::ReadTickCount() + 4 * (c.nClickInWait - 1) + 2, hwnd,
                                   WM_LBUTTONDOWN, 0, 0);
        }
        Transition(c.nWidth, c.nHeight, c.pszSettings, c.nOffsetX, c.nOffsetY, dest.Get(),
                   source.Get());
        const std::vector<Copy> copies = LoggedCopies();
        EXPECT_EQ(c.nCopies, copies.size());

        // Cut short, the new page shows only where the log says a block went.
        std::vector<bool> copied(static_cast<size_t>(nSurfaceWidth) * nSurfaceHeight,
                                 c.nClickInWait == 0);
        for (const Copy& copy : copies)
        {
            for (int y = std::max(copy.y, 0); y < std::min(copy.y + copy.cy, nSurfaceHeight); ++y)
            {
                for (int x = std::max(copy.x, 0); x < std::min(copy.x + copy.cx, nSurfaceWidth);
                     ++x)
                    copied[static_cast<size_t>(y) * nSurfaceWidth + x] = true;
            }
        }
        int nWrong = 0;
        for (int y = 0; y < nSurfaceHeight; ++y)
        {
            for (int x = 0; x < nSurfaceWidth; ++x)
            {
                const bool bInPage = x >= c.nOffsetX && x < c.nOffsetX + c.nWidth &&
                                     y >= c.nOffsetY && y < c.nOffsetY + c.nHeight;
                const bool bNew = bInPage && copied[static_cast<size_t>(y) * nSurfaceWidth + x];
                const uint32_t uExpected = bNew ? NewPixel(x, y) : kOldPage;
                const uint32_t uGot = sim::GetSurfacePixel(dest.Get(), x, y);
                if (uGot != uExpected && nWrong++ == 0)
                {
                    ADD_FAILURE() << "first wrong pixel (" << x << "," << y << "): expected 0x"
                                  << std::hex << uExpected << ", got 0x" << uGot;
                }
            }
        }
        EXPECT_EQ(0, nWrong) << "pixels that differ";
    }
    sim::DestroyTestWindow(hwnd);
}

// A transition started by a message dispatched during a wait.
HDC const kNestedDest = reinterpret_cast<HDC>(0x3000);

LRESULT CALLBACK StartNestedTransition(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_USER)
    {
        EXPECT_EQ(100u, LoggedCopies(kDest, false).size()) << "not nested in the first wait";
        Transition(160, 100, "4,3", 0, 0, kNestedDest);
    }
    return 0;
}

// Nested calls share the flag: a click in either wait ends both, and a call nested after the
// click does not set it again.
TEST_F(DissolveRendererTest, NestedTransitionSharesTheAbortFlag)
{
    struct NestingCase
    {
        const char* pszName;
        DWORD dwNestedAt, dwClickAt; // ticks after the start, inside the outer first wait
        size_t nOuterCopies, nNestedCopies;
        DWORD dwTicks; // the call's length
    };
    const NestingCase kCases[] = {
        {"click in the nested wait", 1, 3, 100, 100, 5},
        {"nested after the click", 2, 1, 100, 0, 4},
    };
    for (const NestingCase& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        sim::ClearLog();
        sim::ResetQueue();
        RearmTransitions();
        HWND hwnd = sim::CreateTestWindow(StartNestedTransition);
        DWORD dwStart = sim::ReadTickCount();
        sim::PostMessageAtTick(dwStart + c.dwNestedAt, hwnd, WM_USER, 0, 0);
        sim::PostMessageAtTick(dwStart + c.dwClickAt, hwnd, WM_LBUTTONDOWN, 0, 0);
        Transition(160, 100, "4,3");
        EXPECT_EQ(c.nOuterCopies, LoggedCopies(kDest, false).size());
        EXPECT_EQ(c.nNestedCopies, LoggedCopies(kNestedDest, false).size());
        EXPECT_EQ(FALSE, ShouldContinueTransition());
        EXPECT_TRUE(NoTransitionRuns());
        EXPECT_EQ(dwStart + c.dwTicks, sim::ReadTickCount());
        sim::DestroyTestWindow(hwnd);
    }
}

// Another thread's transition, held inside a dispatch of its wait while this thread runs.
struct HeldTransition
{
    std::promise<void> entered;
    std::shared_future<void> release;
};

HeldTransition* g_pHeld = nullptr;

LRESULT CALLBACK HoldInDispatch(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_USER)
    {
        g_pHeld->entered.set_value();
        g_pHeld->release.wait_for(std::chrono::seconds(10));
    }
    return 0;
}

// A click cleared the flag (on any thread) while a transition runs on another thread: a call
// started now must not set it again, or the clicked transition would run to its end. Once none
// runs, the next call copies everything.
TEST_F(DissolveRendererTest, CallWhileAnotherThreadRunsKeepsTheClearedFlag)
{
    HeldTransition held;
    std::promise<void> release;
    held.release = release.get_future().share();
    g_pHeld = &held;
    std::thread other(
        []
        {
            HWND hwnd = sim::CreateTestWindow(HoldInDispatch);
            PostMessageA(hwnd, WM_USER, 0, 0);
            Transition(4, 4, "4,5", 0, 0, kNestedDest);
            sim::DestroyTestWindow(hwnd);
            sim::ResetQueue();
        });
    const bool bEntered =
        held.entered.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (bEntered)
    {
        sim::ClearLog();
        CutTransitionsShort();
        Transition(160, 100, "4,0");
        EXPECT_EQ(0u, LoggedCopies(kDest, false).size()) << "the flag was set again";
        EXPECT_EQ(FALSE, ShouldContinueTransition());
    }
    release.set_value();
    other.join();
    g_pHeld = nullptr;
    ASSERT_TRUE(bEntered) << "the other thread's transition never reached its wait";
    EXPECT_TRUE(NoTransitionRuns());

    sim::ClearLog();
    Transition(160, 100, "4,0");
    EXPECT_EQ(1000u, LoggedCopies(kDest, false).size()) << "the next call";
}

// The race of the re-arm: this thread's transition is the first to count itself, and at that
// very point another thread's transition starts, takes a click in its first wait and ends. The
// click came after this transition counted itself, so it must stop this one too.
TEST_F(DissolveRendererTest, ClickOnAnotherThreadRightAfterTheCountInIsKept)
{
    size_t nOtherCopies = 0;
    bool bOtherRan = false;
    sim::RunAfterNextInterlockedChange(
        [&]
        {
            std::thread other(
                [&]
                {
                    HWND hwnd = sim::CreateTestWindow(nullptr);
                    PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
                    size_t nBefore = LoggedCopies(kNestedDest, false).size();
                    Transition(160, 100, "4,3", 0, 0, kNestedDest);
                    nOtherCopies = LoggedCopies(kNestedDest, false).size() - nBefore;
                    sim::DestroyTestWindow(hwnd);
                    sim::ResetQueue();
                    bOtherRan = true;
                });
            other.join();
        });
    Transition(160, 100, "4,0");
    sim::RunAfterNextInterlockedChange(nullptr);
    ASSERT_TRUE(bOtherRan) << "the hook never ran";
    EXPECT_EQ(100u, nOtherCopies) << "the other thread's transition, clicked in its first wait";
    EXPECT_EQ(0u, LoggedCopies(kDest, false).size()) << "the click was undone by the re-arm";
    EXPECT_EQ(FALSE, ShouldContinueTransition());
    EXPECT_TRUE(NoTransitionRuns());

    sim::ClearLog();
    Transition(160, 100, "4,0");
    EXPECT_EQ(1000u, LoggedCopies(kDest, false).size()) << "the next call";
}

// A thread that ends inside its transitions (ExitThread from a window procedure during a pause)
// never runs their ends; the module's thread detach takes them out of the count, so that the next
// transition after a click plays in full again. Another thread's end takes nothing from this one.
TEST_F(DissolveRendererTest, ThreadEndedInsideTransitionsNoLongerCountsThem)
{
    HWND hwnd = sim::CreateTestWindow(nullptr);
    std::thread ending(
        []
        {
            // A transition and one nested in it, whose frames the thread leaves for good.
            alignas(CRunningTransition) unsigned char frames[2][sizeof(CRunningTransition)];
            new (frames[0]) CRunningTransition;
            new (frames[1]) CRunningTransition;
            ForgetTransitionsOfEndingThread();
        });
    ending.join();
    PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
    Transition(160, 100, "4,3");
    EXPECT_EQ(100u, LoggedCopies().size()) << "the transition the click cut short";
    sim::ClearLog();
    Transition(160, 100, "4,0");
    EXPECT_EQ(1000u, LoggedCopies().size()) << "the next one, with none running";

    {
        CRunningTransition running;
        std::thread other([] { ForgetTransitionsOfEndingThread(); });
        other.join();
        CutTransitionsShort();
        sim::ClearLog();
        Transition(160, 100, "4,0");
        EXPECT_EQ(0u, LoggedCopies().size()) << "re-armed while this thread's transition runs";
    }
    sim::DestroyTestWindow(hwnd);
}

// Every allocation of a call, the list's storage, the records and the index, failing in turn:
// the call asks for nothing more, copies nothing and releases everything.
TEST_F(DissolveRendererTest, AllocationFailureCopiesNothingAndReleasesAll)
{
    struct Case
    {
        int nWidth, nHeight; // at block size 4
    };
    const Case kCases[] = {{4, 4}, {160, 100}, {400, 400}};
    for (const Case& c : kCases)
    {
        long nBefore = sim::CountAllocations();
        Transition(c.nWidth, c.nHeight, "4,0");
        long nAllocations = sim::CountAllocations() - nBefore;
        ASSERT_GE(nAllocations, 2) << c.nWidth << "x" << c.nHeight;
        for (long nFailAt = 1; nFailAt <= nAllocations; ++nFailAt)
        {
            SCOPED_TRACE(testing::Message() << c.nWidth << "x" << c.nHeight << ": allocation "
                                            << nFailAt << " of " << nAllocations << " fails");
            sim::ClearLog();
            long nLive = sim::CountLiveAllocations();
            long nRequests = sim::CountAllocationRequests();
            sim::FailAllocationAfter(nFailAt);
            Transition(c.nWidth, c.nHeight, "4,1");
            sim::FailAllocationAfter(0);
            EXPECT_EQ(nFailAt, sim::CountAllocationRequests() - nRequests)
                << "asked after a failure";
            EXPECT_EQ(nLive, sim::CountLiveAllocations());
            EXPECT_TRUE(sim::GetLog().empty()) << "copied or waited after a failure";
        }
    }
    sim::ClearLog();
    Transition(160, 100, "4,0");
    EXPECT_EQ(1000u, LoggedCopies().size());
}

// A heap that gives no block past a size, as a nearly full address space: the list's storage
// or the records cannot be had, and the call ends as if memory had run out.
TEST_F(DissolveRendererTest, RequestsLargerThanTheHeapGivesCopyNothing)
{
    struct LimitCase
    {
        const char* pszName;
        int nWidth, nHeight; // at block size 4
        size_t cbLimit;      // the largest request the heap gives
        long nRequests;      // requests made, the refused one the last
    };
    // The list holds a pointer per block; in a grid this small a records block holds up to 4,096.
    const LimitCase kCases[] = {
        {"62,500 entries: the list", 1000, 1000, 62500 * sizeof(void*) - 1, 1},
        {"1,000 records in one block", 400, 40, 1000 * sizeof(void*) + 64, 2},
    };
    for (const LimitCase& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        sim::ClearLog();
        long nLive = sim::CountLiveAllocations();
        long nBefore = sim::CountAllocationRequests();
        sim::SetAllocationLimit(c.cbLimit);
        Transition(c.nWidth, c.nHeight, "4,1");
        sim::SetAllocationLimit(sim::kDefaultAllocationLimit);
        EXPECT_EQ(c.nRequests, sim::CountAllocationRequests() - nBefore);
        EXPECT_EQ(nLive, sim::CountLiveAllocations());
        EXPECT_TRUE(sim::GetLog().empty()) << "copied or waited after a failure";
    }
}

// The list's pointers and the records of a grid that needs more than the 2 GB of a 32-bit
// process are never asked for; one that just fits is (one row of blocks of 4, so the count is
// exact), in an address space of 4 GB, as a 32-bit process may have on 64-bit Windows. The heap
// here refuses the list, so the fitting grid costs one request.
TEST_F(DissolveRendererTest, GridPastTwoGigabytesAsksTheHeapForNothing)
{
    sim::SetFreeAddressRanges({static_cast<size_t>(4) << 30});
    const int64_t nMostBlocks =
        (int64_t{1} << 31) / static_cast<int64_t>(sizeof(CObject*) + sizeof(CDissolveBlock));
    struct LimitCase
    {
        const char* pszName;
        int64_t nBlocks;
        long nRequests;
    };
    // name, blocks in the row, requests made
    const LimitCase kCases[] = {
        {"the most blocks that fit", nMostBlocks, 1},
        {"one block more", nMostBlocks + 1, 0},
    };
    sim::SetAllocationLimit(1 << 20);
    for (const LimitCase& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        long nBefore = sim::CountAllocationRequests();
        Transition(static_cast<int>(c.nBlocks * 4), 4, "4,1");
        EXPECT_EQ(c.nRequests, sim::CountAllocationRequests() - nBefore);
        EXPECT_TRUE(sim::GetLog().empty()) << "copied or waited";
    }
}

// Whether a large grid's memory could be had is found out from the address space before the heap
// is asked: the free ranges' sum first, then a reservation of each heap block the call will ask
// for, the largest first. A grid that cannot be had takes nothing, and every reservation made to
// find out is released. The heap here refuses blocks over 1 MB, so a grid that could be had stops
// at its list.
TEST_F(DissolveRendererTest, GridThatCannotBeHadAsksTheHeapForNothing)
{
    const size_t kMB = static_cast<size_t>(1) << 20;
    struct SpaceCase
    {
        const char* pszName;
        int nWidth, nHeight;
        const char* pszSettings;
        std::vector<size_t> freeRanges;
        long nReservations; // asked for, the refused one included
        bool bAsksHeap;
    };
    // 8192x8192 b4: 4.2 million blocks; natively, with 8-byte pointers, about 137 MB as reserved:
    // a list of 32.1 MB, 16 blocks of records of 6.1 MB and an index of 1.1 MB.
    const SpaceCase kCases[] = {
        {"8192x8192 b4 in 2 GB: each of the 18 blocks", 8192, 8192, "4,0", {2048 * kMB}, 18, true},
        {"8192x8192 b4 in 200 ranges of 1 MB: the list, the largest, is refused", 8192, 8192, "4,0",
         std::vector<size_t>(200, kMB), 1, false},
        {"8192x8192 b4: the list and 15 of the 16 blocks of records fit",
         8192,
         8192,
         "4,0",
         {40 * kMB, 85 * kMB, 5 * kMB, 5 * kMB, 5 * kMB, 5 * kMB},
         17,
         false},
        {"8192x8192 b4 in 100 MB: less than its sum", 8192, 8192, "4,0", {100 * kMB}, 0, false},
        {"37836x37836 b4: 2.1 GB", 37836, 37836, "4,0", {2048 * kMB}, 0, false},
        {"INT_MAXx3600 b300: 2.1 GB", INT_MAX, 3600, "300,0", {2048 * kMB}, 0, false},
        {"160x100 b4: under 16 MB, not asked", 160, 100, "4,0", {kMB}, 0, true},
    };
    sim::SetAllocationLimit(kMB);
    for (const SpaceCase& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        sim::ClearLog();
        sim::SetFreeAddressRanges(c.freeRanges);
        const long nReservations = sim::CountReservationRequests();
        const long nRequests = sim::CountAllocationRequests();
        Transition(c.nWidth, c.nHeight, c.pszSettings);
        EXPECT_EQ(c.nReservations, sim::CountReservationRequests() - nReservations);
        EXPECT_EQ(0, sim::CountLiveReservations()) << "reservations left";
        EXPECT_EQ(c.bAsksHeap, sim::CountAllocationRequests() > nRequests);
        if (!c.bAsksHeap)
        {
            EXPECT_TRUE(sim::GetLog().empty()) << "copied or waited";
        }
    }
}

} // namespace
