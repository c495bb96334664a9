// The transition's indexed order against the reference that removes entries from the list itself:
// the whole log of calls, copies, waits, aborts and nested transitions alike, must be the same
// for every case. Only the offset calls differ, as the transition adds the offset itself.
#include "dissolve/dissolve_renderer.h"
#include "tests/native/call_sequence.h"
#include "tests/native/sim_fixture.h"
#include "tests/oracle/list_removal_reveal.h"

#include <string>

namespace
{

HDC const kDest = reinterpret_cast<HDC>(0x1000);
HDC const kSource = reinterpret_cast<HDC>(0x2000);

struct DiffCase
{
    const char* pszName;
    int nWidth, nHeight;
    int nBlockSize, nDelay;
    int nSeeds;
    DWORD dwClickAfter;  // ticks after the start at which a click arrives; 0 for none
    DWORD dwNestedAfter; // ticks after the start at which a nested transition starts; 0: none
};

// name, size, block size, delay, how many seeds, click, nested transition
const DiffCase kCases[] = {
    {"one pixel", 1, 1, 4, 0, 5, 0, 0},
    {"one block b300", 300, 300, 300, 1, 5, 0, 0},
    {"one row", 1001, 3, 4, 0, 40, 0, 0},
    {"one column", 3, 1001, 4, 0, 40, 0, 0},
    {"partial last row and column", 21, 13, 4, 0, 40, 0, 0},
    {"20x10 b7", 20, 10, 7, 0, 40, 0, 0},
    {"powers of two: 64 blocks", 32, 32, 4, 0, 40, 0, 0},
    {"paced, aborted in the 3rd wait", 160, 100, 4, 2, 20, 8, 0},
    {"nested in the 2nd wait, shares the generator", 160, 100, 4, 2, 20, 0, 4},
    {"nested, aborted in the nested wait", 160, 100, 4, 2, 10, 6, 4},
    {"32,767 blocks", 217 * 4, 151 * 4, 4, 0, 3, 0, 0},
    {"32,768 blocks", 1024, 512, 4, 0, 3, 0, 0},
    {"32,769 blocks", 1324, 396, 4, 0, 3, 0, 0},
    {"49,152 blocks, paced and aborted", 1024, 768, 4, 1, 2, 500, 0},
    {"129,600 blocks", 1920, 1080, 4, 0, 1, 0, 0},
};

typedef void (*PFN_TRANSITION)(HDC, HDC, INT, INT, INT, INT, INT, INT);

HDC const kNestedDest = reinterpret_cast<HDC>(0x3000);
PFN_TRANSITION g_pfnNested = nullptr;

// A nested transition of its own size and settings, through the same path as the outer one.
LRESULT CALLBACK StartNested(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_USER)
        g_pfnNested(kNestedDest, kSource, 28, 401, 0, 0, 4, 1);
    return 0;
}

// The log without the offset calls.
std::vector<sim::Call> RunLogged(PFN_TRANSITION pfnTransition, const DiffCase& c, DWORD dwSeed,
                                 HWND hwnd)
{
    g_pfnNested = pfnTransition;
    sim::ClearLog();
    sim::ResetQueue();
    sim::SetTickCount(5000);
    sim::SetCalendarTime(dwSeed);
    RearmTransitions();
    if (c.dwNestedAfter != 0)
        sim::PostMessageAtTick(5000 + c.dwNestedAfter, hwnd, WM_USER, 0, 0);
    if (c.dwClickAfter != 0)
        sim::PostMessageAtTick(5000 + c.dwClickAfter, hwnd, WM_LBUTTONDOWN, 0, 0);
    pfnTransition(kDest, kSource, c.nWidth, c.nHeight, 3, 5, c.nBlockSize, c.nDelay);
    std::vector<sim::Call> calls;
    for (const sim::Call& call : sim::GetLog())
    {
        if (call.kind != sim::CallKind::OffsetRect)
            calls.push_back(call);
    }
    return calls;
}

class RevealOrderDiffTest : public SimTest
{
};

TEST_F(RevealOrderDiffTest, IndexedOrderMatchesListRemovalCallForCall)
{
    HWND hwnd = sim::CreateTestWindow(StartNested);
    for (const DiffCase& c : kCases)
    {
        for (int nSeed = 0; nSeed < c.nSeeds; ++nSeed)
        {
            DWORD dwSeed = 1700000000u + 7919u * static_cast<DWORD>(nSeed);
            const std::string strCase = c.pszName + std::string(", seed ") + std::to_string(dwSeed);
            std::vector<sim::Call> reference = RunLogged(RunListRemovalReveal, c, dwSeed, hwnd);
            std::vector<sim::Call> indexed = RunLogged(RunDissolveTransition, c, dwSeed, hwnd);
            ASSERT_FALSE(reference.empty()) << strCase;
            // The reference's log is the expected one.
            ASSERT_TRUE(CallLogsAgree(strCase.c_str(), reference, indexed));
        }
    }
    sim::DestroyTestWindow(hwnd);
}

} // namespace
