// The wait after every batch, against the stand-in's virtual clock and queue.
#include "dissolve/abort_flag.h"
#include "dissolve/pacing_wait.h"
#include "tests/native/call_sequence.h"
#include "tests/native/sim_fixture.h"

#include <string>

namespace
{

class PacingWaitTest : public SimTest
{
  protected:
    void SetUp() override
    {
        SimTest::SetUp();
        m_hwnd = sim::CreateTestWindow(RecordMessage);
        s_received.clear();
        s_dwDispatchCost = 0;
        s_bFlood = false;
    }
    void TearDown() override
    {
        sim::DestroyTestWindow(m_hwnd);
        SimTest::TearDown();
    }

    // What the window procedure got.
    static LRESULT CALLBACK RecordMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
    {
        s_received.push_back({message, wParam});
        sim::AdvanceTickCount(s_dwDispatchCost);
        if (s_bFlood)
            PostMessageA(hwnd, WM_USER, 0, 0);
        return 0;
    }

    struct Received
    {
        UINT message;
        WPARAM wParam;
    };
    static std::vector<Received> s_received;
    static DWORD s_dwDispatchCost;
    static bool s_bFlood;
    HWND m_hwnd = nullptr;
};

std::vector<PacingWaitTest::Received> PacingWaitTest::s_received;
DWORD PacingWaitTest::s_dwDispatchCost;
bool PacingWaitTest::s_bFlood;

TEST_F(PacingWaitTest, DelayZeroTouchesNothing)
{
    PostMessageA(m_hwnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(WaitAndPumpMessages(0));
    const ExpectedCall kNoCalls[] = {EndOfCalls()};
    EXPECT_TRUE(CallLogMatches("delay 0", kNoCalls));
    EXPECT_EQ(1u, sim::CountQueuedMessages());
    EXPECT_EQ(TRUE, ShouldContinueTransition());
}

struct EndCase
{
    DWORD dwDelay;
    DWORD dwStart;
    DWORD dwSleeps; // Sleep(1) calls with an empty queue, so also the ticks that pass
};

// delay, tick at the start, sleeps until the end
const EndCase kEndCases[] = {
    {1, 1000, 2},         // ends once more than 1 ms has passed
    {2, 0, 3},            //
    {50, 123456, 51},     //
    {100, 7, 101},        //
    {10, 0xFFFFFFF0, 11}, // ends just before the wrap
    {10, 0xFFFFFFFA, 6},  // wraps: now < start ends it at once
    {10, 0xFFFFFFFF, 1},  //
    {100, 0xFFFFFFFE, 2}, //
};

TEST_F(PacingWaitTest, EndsAtFirstCheckPastTheDelayOrAfterAWrap)
{
    for (const EndCase& c : kEndCases)
    {
        std::string strCase =
            "delay " + std::to_string(c.dwDelay) + ", start " + std::to_string(c.dwStart);
        sim::ClearLog();
        sim::SetTickCount(c.dwStart);
        EXPECT_TRUE(WaitAndPumpMessages(c.dwDelay));
        EXPECT_TRUE(CallLogMatches(strCase.c_str(),
                                   CCallSequence().ThenEmptyWait(c.dwStart, c.dwSleeps).Calls()));
        EXPECT_EQ(c.dwStart + c.dwSleeps, sim::ReadTickCount()) << strCase;
    }
}

// Every message handled costs a clock check; each dispatch here also posts the next and takes
// a millisecond, so the flood would go on for ever.
TEST_F(PacingWaitTest, OneMessagePerClockCheck)
{
    s_bFlood = true;
    s_dwDispatchCost = 1;
    PostMessageA(m_hwnd, WM_USER, 0, 0);
    WaitAndPumpMessages(5);
    // Checks at 1000 to 1005 each find one, the one at 1006 ends the wait.
    CCallSequence expected;
    expected.Then(TickRead(1000));
    for (DWORD dwTick = 1000; dwTick <= 1005; ++dwTick)
    {
        const ExpectedCall kHandled[] = {TickRead(dwTick), Taken(WM_USER), Translated(WM_USER),
                                         Dispatched(WM_USER), EndOfCalls()};
        expected.Then(kHandled);
    }
    expected.Then(TickRead(1006));
    EXPECT_TRUE(CallLogMatches("a flood of one message per millisecond", expected.Calls()));
    EXPECT_EQ(6u, s_received.size());
}

// However long one dispatch takes, the wait ends at the check after it.
TEST_F(PacingWaitTest, LongDispatchEndsTheWaitAtTheNextCheck)
{
    s_dwDispatchCost = 5000;
    PostMessageA(m_hwnd, WM_USER, 0, 0);
    PostMessageA(m_hwnd, WM_USER + 1, 0, 0);
    WaitAndPumpMessages(10);
    const ExpectedCall kOneDispatch[] = {
        TickRead(1000),      TickRead(1000), Taken(WM_USER), Translated(WM_USER),
        Dispatched(WM_USER), TickRead(6000), EndOfCalls(),
    };
    EXPECT_TRUE(CallLogMatches("a dispatch of 5,000 ms", kOneDispatch));
    EXPECT_EQ(1u, s_received.size());
    EXPECT_EQ(1u, sim::CountQueuedMessages());
}

struct SwallowCase
{
    const char* pszName;
    UINT message;
    WPARAM wParam;
    bool bDropped;
    bool bClearsFlag;
};

// name, message, wParam, dropped (else translated and dispatched), clears the flag
const SwallowCase kSwallowCases[] = {
    {"WM_NCMOUSEMOVE", WM_NCMOUSEMOVE, 0, true, false},
    {"WM_NCLBUTTONDOWN", WM_NCLBUTTONDOWN, 0, true, false},
    {"WM_NCLBUTTONUP", WM_NCLBUTTONUP, 0, true, false},
    {"WM_KEYDOWN space", WM_KEYDOWN, VK_SPACE, true, true},
    {"WM_KEYDOWN escape", WM_KEYDOWN, VK_ESCAPE, true, false},
    {"WM_KEYDOWN enter", WM_KEYDOWN, VK_RETURN, true, false},
    {"WM_KEYDOWN 'A'", WM_KEYDOWN, 'A', true, false},
    {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0, true, false},
    {"WM_LBUTTONDOWN", WM_LBUTTONDOWN, 0, true, true},
    {"WM_LBUTTONUP", WM_LBUTTONUP, 0, true, false},
    {"WM_RBUTTONDOWN", WM_RBUTTONDOWN, 0, true, false},
    {"WM_RBUTTONUP", WM_RBUTTONUP, 0, true, false},
    {"WM_RBUTTONDBLCLK", WM_RBUTTONDBLCLK, 0, true, false},
    {"WM_LBUTTONDBLCLK", WM_LBUTTONDBLCLK, 0, false, false},
    {"WM_KEYUP space", WM_KEYUP, VK_SPACE, false, false},
    {"WM_CHAR space", WM_CHAR, VK_SPACE, false, false},
    {"WM_SYSKEYDOWN", WM_SYSKEYDOWN, VK_SPACE, false, false},
    {"WM_MBUTTONDOWN", WM_MBUTTONDOWN, 0, false, false},
    {"WM_MOUSEWHEEL", WM_MOUSEWHEEL, 0, false, false},
    {"WM_NCLBUTTONDBLCLK", WM_NCLBUTTONDBLCLK, 0, false, false},
    {"WM_NCRBUTTONDOWN", WM_NCRBUTTONDOWN, 0, false, false},
    {"WM_TIMER", WM_TIMER, 1, false, false},
    {"WM_USER", WM_USER, 0, false, false},
};

TEST_F(PacingWaitTest, SwallowsTheInputSetAndClearsTheFlagOnClickOrSpace)
{
    for (const SwallowCase& c : kSwallowCases)
    {
        SCOPED_TRACE(c.pszName);
        sim::ClearLog();
        s_received.clear();
        RearmTransitions();
        const DWORD dwStart = sim::ReadTickCount();
        PostMessageA(m_hwnd, c.message, c.wParam, 0);
        WaitAndPumpMessages(2);
        // Taken at the first check; the wait then runs to its end either way: 3 ms idle.
        CCallSequence expected;
        const ExpectedCall kTaken[] = {TickRead(dwStart), TickRead(dwStart), Taken(c.message),
                                       EndOfCalls()};
        expected.Then(kTaken);
        if (!c.bDropped)
            expected.Then(Translated(c.message)).Then(Dispatched(c.message));
        expected.ThenIdleChecks(dwStart, 3);
        EXPECT_TRUE(CallLogMatches(c.pszName, expected.Calls()));
        EXPECT_EQ(0u, sim::CountQueuedMessages());
        EXPECT_EQ(c.bDropped ? 0u : 1u, s_received.size());
        EXPECT_EQ(c.bClearsFlag ? FALSE : TRUE, ShouldContinueTransition());
    }
}

TEST_F(PacingWaitTest, SpaceUpAfterSpaceDownStillReachesTheHost)
{
    PostMessageA(m_hwnd, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageA(m_hwnd, WM_KEYDOWN, VK_SPACE, 0x40000000); // auto-repeat
    PostMessageA(m_hwnd, WM_KEYUP, VK_SPACE, 0);
    WaitAndPumpMessages(3);
    const ExpectedCall kTakenInTurn[] = {
        TickRead(1000),       TickRead(1000), Taken(WM_KEYDOWN), TickRead(1000),
        Taken(WM_KEYDOWN),    TickRead(1000), Taken(WM_KEYUP),   Translated(WM_KEYUP),
        Dispatched(WM_KEYUP), EndOfCalls(),
    };
    EXPECT_TRUE(CallLogMatches("space down, repeated, up",
                               CCallSequence().Then(kTakenInTurn).ThenIdleChecks(1000, 4).Calls()));
    ASSERT_EQ(1u, s_received.size());
    EXPECT_EQ(static_cast<UINT>(WM_KEYUP), s_received[0].message);
    EXPECT_EQ(FALSE, ShouldContinueTransition());
}

struct QuitCase
{
    int nExitCode;
    bool bMessageBefore; // a posted message ahead of the quit request
};

// The quit request ends the wait and is put back with its exit code.
TEST_F(PacingWaitTest, QuitEndsTheWaitAndIsPostedAgain)
{
    const QuitCase kCases[] = {{0, false}, {42, false}, {-1, true}};
    for (const QuitCase& c : kCases)
    {
        std::string strCase = "exit code " + std::to_string(c.nExitCode);
        SCOPED_TRACE(strCase);
        sim::ClearLog();
        sim::ResetQueue();
        s_received.clear();
        if (c.bMessageBefore)
            PostMessageA(m_hwnd, WM_USER, 0, 0);
        PostQuitMessage(c.nExitCode);
        DWORD dwStart = sim::ReadTickCount();
        WaitAndPumpMessages(50);
        // The posted message first; the quit request shows once none is left.
        CCallSequence expected;
        expected.Then(TickRead(dwStart)).Then(TickRead(dwStart));
        if (c.bMessageBefore)
        {
            const ExpectedCall kDispatched[] = {Taken(WM_USER), Translated(WM_USER),
                                                Dispatched(WM_USER), TickRead(dwStart),
                                                EndOfCalls()};
            expected.Then(kDispatched);
        }
        expected.Then(Taken(WM_QUIT));
        EXPECT_TRUE(CallLogMatches(strCase.c_str(), expected.Calls()));
        EXPECT_EQ(dwStart, sim::ReadTickCount()) << "the wait went on";
        int nExitCode = 12345;
        EXPECT_TRUE(sim::GetPendingQuit(&nExitCode));
        EXPECT_EQ(c.nExitCode, nExitCode);
        EXPECT_EQ(c.bMessageBefore ? 1u : 0u, s_received.size());
    }
}

} // namespace
