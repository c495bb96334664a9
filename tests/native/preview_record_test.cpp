// What the preview host works out from the module's calls: the clock it serves, the frames on
// the sampling grid and their times in the GIF, and the blocks seen in each wait.
#include "host/frames/frame_schedule.h"
#include "host/frames/frame_timing.h"
#include "host/recorder/block_tracker.h"
#include "host/recorder/copy_log.h"
#include "host/recorder/tick_model.h"
#include "include/dissolve_plugin.h"
#include "tests/native/block_tracker_looks.h"
#include "tests/native/dissolve_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

TEST(TickModelTest, TheCounterMovesOnlyWhenTheTimerFires)
{
    struct Case
    {
        uint32_t uStart;
        double dElapsedMs;
        uint32_t uExpected;
    };
    const Case cases[] = {
        {1000, 0.0, 1000},    {1000, 15.624, 1000},     {1000, 15.625, 1015},
        {1000, 31.25, 1031},  {1000, 46.875, 1046},     {1000, 62.5, 1062},
        {1000, 1000.0, 2000}, {0xFFFFFFF0u, 31.25, 15}, // wraps as the platform's does
    };
    for (const Case& c : cases)
    {
        CTickModel model(15.625, c.uStart);
        EXPECT_EQ(model.ValueAt(c.dElapsedMs), c.uExpected)
            << "start " << c.uStart << " after " << c.dElapsedMs << " ms";
    }
}

TEST(TickModelTest, AWaitLastsTheStepsItsDelayNeedsFromAnyPhase)
{
    // The module's wait: read the start, then sleep 1 ms and read again until the counter shows
    // more than the delay since the start. Delay: the steps of 15.625 ms it lasts.
    struct Case
    {
        uint32_t uDelay;
        long long llSteps;
    };
    const Case cases[] = {{1, 1}, {14, 1}, {16, 2}, {30, 2}, {50, 4}, {100, 7}};
    const CTickModel model(15.625, 5000);
    for (const Case& c : cases)
    {
        // Every phase within a step, over 64 steps so that steps of 15 and of 16 ms both start it.
        for (double dStart = 0.0; dStart < 64 * 15.625; dStart += 0.25)
        {
            const uint32_t uStart = model.ValueAt(dStart);
            double dNow = dStart;
            while (model.ValueAt(dNow) - uStart <= c.uDelay)
                dNow += 1.0;
            const long long llSteps = model.StepAt(dNow) - model.StepAt(dStart);
            ASSERT_EQ(llSteps, c.llSteps) << "delay " << c.uDelay << " started at " << dStart;
        }
    }
}

LoggedCopy CopyAt(double dTimeMs)
{
    return {0, 0, 4, 4, 0, 0, true, 0, dTimeMs};
}

TEST(FrameScheduleTest, ASampleShowsTheCopiesMadeUpToItsTimeAndNoneAfter)
{
    struct Case
    {
        const char* pszName;
        std::vector<double> copyTimesMs;
        double dEndMs;
        double dIntervalMs;
        std::vector<Frame> expected; // time and copies shown
        int nSamples;
    };
    const Case cases[] = {
        // A copy just after a sample time waits for the next sample, never the one before.
        {"on and off the grid",
         {0.0, 5.0, 10.0, 10.1, 19.99, 20.0, 35.0, 99.9},
         100.0,
         10.0,
         {{0.0, 0, 0}, {10.0, 3, 0}, {20.0, 6, 0}, {40.0, 7, 0}, {100.0, 8, 0}},
         9},
        // Past the last sample inside the call, copies go to the frame at the end.
        {"after the last sample",
         {1.0, 95.5},
         96.0,
         10.0,
         {{0.0, 0, 0}, {10.0, 1, 0}, {96.0, 2, 0}},
         9},
        {"no copies", {}, 50.0, 10.0, {{0.0, 0, 0}}, 4},
        {"one sample", {1.0}, 15.0, 10.0, {{0.0, 0, 0}, {10.0, 1, 0}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<LoggedCopy> copies;
        for (double dTime : c.copyTimesMs)
            copies.push_back(CopyAt(dTime));
        const FrameSchedule schedule = ScheduleFrames(copies, c.dEndMs, c.dIntervalMs);
        EXPECT_EQ(schedule.nSamples, c.nSamples);
        ASSERT_EQ(schedule.frames.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(schedule.frames[i].dTimeMs, c.expected[i].dTimeMs) << "frame " << i;
            EXPECT_EQ(schedule.frames[i].nCopiesEnd, c.expected[i].nCopiesEnd)
                << "frame " << i << " at " << schedule.frames[i].dTimeMs << " ms";
        }
    }
}

TEST(FrameScheduleTest, ALongEffectKeepsEverySampleThatSeesACopy)
{
    // A copy every millisecond for 20 s, sampled every millisecond: every sample a frame,
    // however large the page they will be written at.
    std::vector<LoggedCopy> copies;
    for (int i = 0; i < 20000; ++i)
        copies.push_back(CopyAt(i + 0.5));
    const FrameSchedule schedule = ScheduleFrames(copies, 20000.75, 1.0);
    ASSERT_EQ(schedule.frames.size(), 20001u);
    EXPECT_EQ(schedule.nSamples, 20000);
    for (size_t k = 1; k < schedule.frames.size(); ++k)
    {
        ASSERT_EQ(schedule.frames[k].nCopiesEnd, k) << "frame " << k;
        ASSERT_EQ(schedule.frames[k].dTimeMs, static_cast<double>(k)) << "frame " << k;
    }
}

TEST(FrameTimingTest, DelaysAreRoundedToHundredthsOnOneClock)
{
    struct Case
    {
        const char* pszName;
        std::vector<double> timesMs;
        double dEndMs;
        int nSlow, nHoldMs;
        std::vector<double> shownMs; // the times of the frames the GIF keeps
        std::vector<int> delaysCs;
        long long llPlaysCs;
        int nHeldAtLongest;
    };
    const Case cases[] = {
        // 2.5 and 5.5 hundredths round up: truncated they would give 2 and 3.
        {"rounded, not cut", {0, 25}, 55, 1, 0, {0, 25}, {3, 3}, 6, 0},
        {"with holds", {0, 25}, 55, 1, 1000, {0, 25}, {103, 103}, 206, 0},
        // 30 ms is a hundredth after 20: left out, the frame at 20 shows longer.
        {"a short frame left out", {0, 20, 30, 40}, 100, 1, 0, {0, 20, 40}, {2, 2, 6}, 10, 0},
        // The new page, too close to the frame before, takes its place and its start.
        {"the last frame kept", {0, 20, 25}, 26, 1, 0, {0, 25}, {2, 2}, 4, 0},
        {"ten times slower", {0, 10}, 20, 10, 0, {0, 10}, {10, 10}, 20, 0},
        {"one frame", {0}, 50, 1, 1000, {0}, {205}, 205, 0},
        // A second of real time 1000 times slower is past the format's 655.35 s.
        {"past the longest delay",
         {0, 1000},
         5250,
         1000,
         1000,
         {0, 1000},
         {65535, 65535},
         131070,
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<Frame> frames;
        for (size_t k = 0; k < c.timesMs.size(); ++k)
            frames.push_back({c.timesMs[k], k, 0});
        const GifTiming timing = TimeGifFrames(frames, c.dEndMs, c.nSlow, c.nHoldMs);
        ASSERT_EQ(timing.frames.size(), c.shownMs.size());
        for (size_t k = 0; k < c.shownMs.size(); ++k)
        {
            EXPECT_EQ(timing.frames[k].dTimeMs, c.shownMs[k]) << "frame " << k;
            EXPECT_EQ(timing.frames[k].nDelayCs, c.delaysCs[k])
                << "case " << c.pszName << ", frame " << k << ": expected a delay of "
                << c.delaysCs[k] << ", got " << timing.frames[k].nDelayCs;
        }
        EXPECT_EQ(timing.llPlaysCs, c.llPlaysCs);
        EXPECT_EQ(timing.nHeldAtLongest, c.nHeldAtLongest);
    }
}

TEST(BlockTrackerTest, FollowsTheRevealWithOneLookPerBlockCopied)
{
    // 1024x1024 in blocks of 4: 65,536 blocks in 656 waits. Looking at every hidden block in
    // each wait would take some 21 million looks.
    const int nSide = 1024, nBlockSize = 4;
    const std::vector<uint32_t> oldPage(static_cast<size_t>(nSide) * nSide, 0x102030);
    std::vector<uint32_t> newPage(oldPage.size(), 0xA0B0C0);
    // The left quarter looks the same on both pages.
    for (int y = 0; y < nSide; ++y)
        std::fill_n(&newPage[static_cast<size_t>(y) * nSide], nSide / 4, 0x102030u);
    // The top byte is not a colour.
    newPage[5 * nSide + 600] |= 0xFF000000u;
    CopyLog log = DissolveLog(nSide, nSide, nBlockSize, 3);

    CBlockTracker tracker(oldPage.data(), newPage.data(), nSide, nSide, nBlockSize);
    tracker.Follow(log);
    EXPECT_EQ(tracker.GetBlockCount(), 65536);
    EXPECT_EQ(tracker.GetVisibleCount(), 65536 * 3 / 4);
    EXPECT_EQ(tracker.GetSeenCount(), 65536 * 3 / 4);
    EXPECT_EQ(tracker.GetWaitsSeen(), 656);
    // A wait follows a batch of copies, of which about three in four can be seen.
    EXPECT_LE(tracker.GetMostBlocksInOneWait(), DISSOLVE_BLOCKS_PER_BATCH);
    EXPECT_GT(tracker.GetMostBlocksInOneWait(), DISSOLVE_BLOCKS_PER_BATCH * 3 / 4);
    EXPECT_EQ(LooksTaken(tracker), 65536)
        << "expected one look per block copied, got " << LooksTaken(tracker);
}

TEST(BlockTrackerTest, CountsOnlyCopiesThatBringTheNewPagesPixel)
{
    // 16x8 in blocks of 4: eight blocks, all visible. Per case, the copies and what is seen.
    const std::vector<uint32_t> oldPage(16 * 8, 0x000000);
    std::vector<uint32_t> newPage(16 * 8);
    for (size_t i = 0; i < newPage.size(); ++i)
        newPage[i] = 0x010000u * static_cast<uint32_t>(i + 1);
    struct Case
    {
        const char* pszName;
        std::vector<LoggedCopy> copies;
        int nSeen;
        int nWaitsSeen;
        int nMostInOneWait;
    };
    const Case cases[] = {
        {"two blocks, then two more after a wait",
         {{0, 0, 4, 4, 0, 0, true, 0, 0},
          {4, 0, 4, 4, 4, 0, true, 0, 0},
          {8, 0, 4, 4, 8, 0, true, 1, 0},
          {12, 4, 4, 4, 12, 4, true, 1, 0}},
         4,
         2,
         2},
        {"a copy from elsewhere on the page", {{0, 0, 4, 4, 4, 0, true, 0, 0}}, 0, 1, 0},
        {"not a copy from the new page", {{0, 0, 4, 4, 0, 0, false, 0, 0}}, 0, 0, 0},
        {"one copy of the whole page", {{-2, -2, 100, 100, -2, -2, true, 0, 0}}, 8, 1, 8},
        {"copies after the last wait", {{0, 0, 4, 4, 0, 0, true, 2, 0}}, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CopyLog log;
        log.copies = c.copies;
        log.waits.resize(2);
        CBlockTracker tracker(oldPage.data(), newPage.data(), 16, 8, 4);
        tracker.Follow(log);
        EXPECT_EQ(tracker.GetSeenCount(), c.nSeen);
        EXPECT_EQ(tracker.GetWaitsSeen(), c.nWaitsSeen);
        EXPECT_EQ(tracker.GetMostBlocksInOneWait(), c.nMostInOneWait);
    }
}

} // namespace
