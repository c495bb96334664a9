// The transition of the built Dissolve.tns on the real platform: DIB sections in memory DCs,
// posted input, the quit request, and reloading the module.
#include "tests/windows/support/bmp_file.h"
#include "tests/windows/support/import_patch.h"
#include "tests/windows/support/module_heap_counter.h"
#include "tests/windows/support/page_pixels.h"
#include "tests/windows/support/plugin_library.h"
#include "tests/windows/support/program_folder.h"
#include "tests/windows/support/window_class.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const int kSurfaceWidth = 320;
const int kSurfaceHeight = 200;
const DWORD kUntouched = 0x00ABCDEFu;

// What the hidden window of the test thread was sent.
std::vector<UINT> g_received;

LRESULT CALLBACK RecordingWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_KEYDOWN || message == WM_KEYUP ||
        message == WM_CHAR || message == WM_USER)
        g_received.push_back(message);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// For the message of a failed pixel check, which alone evaluates it: the surface as the check saw
// it, written beside the test program as <suite>.<test>.<case>.bmp.
std::string SavedSurface(CPageImage& surface, const std::string& strCase)
{
    const testing::TestInfo* pTest = testing::UnitTest::GetInstance()->current_test_info();
    std::string strName =
        std::string(pTest->test_suite_name()) + "." + pTest->name() + "." + strCase;
    for (char& ch : strName)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.')
            ch = '_';
    const std::string strPath = PathBesideProgram(strName + ".bmp");
    if (!WriteBmpFile(strPath, surface.GetBits(), surface.GetWidth(), surface.GetHeight()))
        return " (the surface seen could not be written to " + strPath + ")";
    return " (the surface seen is in " + strPath + ")";
}

// Whole blocks of the area that show the source, and whether every other pixel is as before.
int CountCopiedBlocksOf(CPageImage& dest, CPageImage& source, int nWidth, int nHeight,
                        int nBlockSize, bool* pbRestUntouched)
{
    int nCopied = 0;
    *pbRestUntouched = true;
    for (int top = 0; top < nHeight; top += nBlockSize)
    {
        for (int left = 0; left < nWidth; left += nBlockSize)
        {
            int nSame = 0, nUntouched = 0, nPixels = 0;
            for (int y = top; y < top + nBlockSize && y < nHeight; ++y)
            {
                for (int x = left; x < left + nBlockSize && x < nWidth; ++x)
                {
                    ++nPixels;
                    if (PixelAt(dest, x, y) == PixelAt(source, x, y))
                        ++nSame;
                    else if (PixelAt(dest, x, y) == kUntouched)
                        ++nUntouched;
                }
            }
            if (nSame == nPixels)
                ++nCopied;
            else if (nUntouched != nPixels)
                *pbRestUntouched = false;
        }
    }
    return nCopied;
}

class TransitionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_library.Handle()) << "Dissolve.tns did not load";
        m_pfnTransition = m_library.FindTransition();
        ASSERT_NE(nullptr, m_pfnTransition);
        std::string strError;
        ASSERT_TRUE(m_source.Create(kSurfaceWidth, kSurfaceHeight, strError) &&
                    m_dest.Create(kSurfaceWidth, kSurfaceHeight, strError))
            << strError;
        FillPattern(m_source);
        FillPage(m_dest, kUntouched);

        const char szClass[] = "DissolveTransitionTest";
        ASSERT_EQ(0u, RegisterProgramWindowClass(szClass, RecordingWndProc))
            << "the window class was refused";
        m_hwnd = CreateWindowExA(0, szClass, "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, m_hwnd);
        DrainQueue();
        g_received.clear();
    }
    void TearDown() override
    {
        if (m_hwnd != nullptr)
            DestroyWindow(m_hwnd);
        DrainQueue();
    }

    // Dispatches what is queued, within a deadline; the quit request is left alone.
    static void DrainQueue()
    {
        DWORD dwStart = GetTickCount();
        MSG msg;
        while (GetTickCount() - dwStart < 2000 &&
               PeekMessageA(&msg, nullptr, 0, WM_QUIT - 1, PM_REMOVE))
            DispatchMessageA(&msg);
        while (GetTickCount() - dwStart < 2000 &&
               PeekMessageA(&msg, nullptr, WM_QUIT + 1, 0xFFFFFFFF, PM_REMOVE))
            DispatchMessageA(&msg);
    }

    void Transition(int nWidth, int nHeight, int nOffsetX, int nOffsetY, const char* pszSettings)
    {
        std::vector<char> settings(pszSettings, pszSettings + std::strlen(pszSettings) + 1);
        m_pfnTransition(m_dest.GetDC(), m_source.GetDC(), nWidth, nHeight, nOffsetX, nOffsetY,
                        0xDEADBEEF, settings.data());
    }

    int CountCopiedBlocks(int nWidth, int nHeight, int nBlockSize, bool* pbRestUntouched)
    {
        return CountCopiedBlocksOf(m_dest, m_source, nWidth, nHeight, nBlockSize, pbRestUntouched);
    }

    CPluginLibrary m_library;
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION m_pfnTransition = nullptr;
    CPageImage m_source;
    CPageImage m_dest;
    HWND m_hwnd = nullptr;
};

struct AreaCase
{
    const char* pszName;
    int nWidth, nHeight, nOffsetX, nOffsetY;
    const char* pszSettings;
};

// name, area size, offset, settings
const AreaCase kAreaCases[] = {
    {"whole surface b7", kSurfaceWidth, kSurfaceHeight, 0, 0, "7,0"},
    {"partial blocks, offset", 251, 150, 20, 30, "7,0"},
    {"one clipped block", 100, 50, 13, 17, "300,0"},
    {"b4 offset", 97, 61, 200, 101, "4,0"},
    {"zero width", 0, 100, 10, 10, "7,0"},
    {"negative height", 100, -20, 10, 10, "7,0"},
};

// Pixels of dest that do not show the source inside the area and kUntouched around it; the first
// few are reported.
int CountPixelsOutOfPlace(CPageImage& dest, CPageImage& source, const AreaCase& c)
{
    int nWrong = 0;
    for (int y = 0; y < dest.GetHeight(); ++y)
    {
        for (int x = 0; x < dest.GetWidth(); ++x)
        {
            bool bInside = x >= c.nOffsetX && x < c.nOffsetX + c.nWidth && y >= c.nOffsetY &&
                           y < c.nOffsetY + c.nHeight;
            DWORD dwExpected = bInside ? PixelAt(source, x, y) : kUntouched;
            if (PixelAt(dest, x, y) != dwExpected && nWrong++ < 3)
                ADD_FAILURE() << "pixel (" << x << "," << y << "): expected " << std::hex
                              << dwExpected << ", got " << PixelAt(dest, x, y);
        }
    }
    return nWrong;
}

TEST_F(TransitionTest, DestinationShowsTheSourceInsideTheAreaOnly)
{
    for (const AreaCase& c : kAreaCases)
    {
        SCOPED_TRACE(c.pszName);
        FillPage(m_dest, kUntouched);
        Transition(c.nWidth, c.nHeight, c.nOffsetX, c.nOffsetY, c.pszSettings);
        EXPECT_EQ(0, CountPixelsOutOfPlace(m_dest, m_source, c)) << SavedSurface(m_dest, c.pszName);
    }
}

// Draws nothing itself, so that what the window shows is what the transition put there.
LRESULT CALLBACK UnpaintedWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// A host that plays the effect on screen passes its window's DC as the destination, and its
// window's messages are pumped in the pauses meanwhile: the window shows the new page inside the
// area and the old one around it, read back through the same DC.
TEST_F(TransitionTest, WindowDcAsTheDestination)
{
    const AreaCase c = {"window DC", 140, 70, 10, 10, "7,1"};
    const int kClientWidth = 160;
    const int kClientHeight = 90;
    const char szClass[] = "DissolveTransitionWindowDest";
    ASSERT_EQ(0u, RegisterProgramWindowClass(szClass, UnpaintedWndProc));
    HWND hwnd =
        CreateWindowExA(WS_EX_TOPMOST, szClass, "", WS_POPUP | WS_VISIBLE, 0, 0, kClientWidth,
                        kClientHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, hwnd);
    UpdateWindow(hwnd);
    HDC hdcWindow = GetDC(hwnd);
    ASSERT_NE(nullptr, hdcWindow);

    const RECT rcClient = {0, 0, kClientWidth, kClientHeight};
    HBRUSH hbrOld = CreateSolidBrush(RGB(0xAB, 0xCD, 0xEF)); // kUntouched
    FillRect(hdcWindow, &rcClient, hbrOld);
    DeleteObject(hbrOld);
    std::vector<char> settings(c.pszSettings, c.pszSettings + std::strlen(c.pszSettings) + 1);
    m_pfnTransition(hdcWindow, m_source.GetDC(), c.nWidth, c.nHeight, c.nOffsetX, c.nOffsetY, 0,
                    settings.data());
    CPageImage shown;
    std::string strError;
    ASSERT_TRUE(shown.Create(kClientWidth, kClientHeight, strError)) << strError;
    BitBlt(shown.GetDC(), 0, 0, kClientWidth, kClientHeight, hdcWindow, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, hdcWindow);
    DestroyWindow(hwnd);

    EXPECT_EQ(0, CountPixelsOutOfPlace(shown, m_source, c)) << SavedSurface(shown, c.pszName);
}

struct InputCase
{
    const char* pszName;
    UINT message;
    WPARAM wParam;
    int nCopied; // of the 200 blocks
};

// name, message posted before the call, its wParam, blocks copied
const InputCase kInputCases[] = {
    {"left button", WM_LBUTTONDOWN, 0, 100},
    {"space bar", WM_KEYDOWN, VK_SPACE, 100},
    {"escape", WM_KEYDOWN, VK_ESCAPE, 200},
    {"enter", WM_KEYDOWN, VK_RETURN, 200},
};

// 140x70 at b7: 200 whole blocks, two batches. The input is never delivered, and the call after
// an abort copies everything again.
TEST_F(TransitionTest, InputDuringAWaitIsDroppedAndClickOrSpaceAborts)
{
    for (const InputCase& c : kInputCases)
    {
        SCOPED_TRACE(c.pszName);
        FillPage(m_dest, kUntouched);
        g_received.clear();
        ASSERT_TRUE(PostMessageA(m_hwnd, c.message, c.wParam, 0));
        Transition(140, 70, 0, 0, "7,5");
        bool bRestUntouched = false;
        EXPECT_EQ(c.nCopied, CountCopiedBlocks(140, 70, 7, &bRestUntouched))
            << SavedSurface(m_dest, c.pszName);
        EXPECT_TRUE(bRestUntouched)
            << "a block was copied in part" << SavedSurface(m_dest, c.pszName);
        DrainQueue();
        EXPECT_TRUE(g_received.empty()) << "message " << g_received.front() << " was delivered";

        FillPage(m_dest, kUntouched);
        Transition(140, 70, 0, 0, "7,1");
        EXPECT_EQ(200, CountCopiedBlocks(140, 70, 7, &bRestUntouched))
            << "the next call" << SavedSurface(m_dest, c.pszName + std::string(", next call"));
    }
}

TEST_F(TransitionTest, OtherMessagesAreDispatched)
{
    ASSERT_TRUE(PostMessageA(m_hwnd, WM_USER, 0, 0));
    ASSERT_TRUE(PostMessageA(m_hwnd, WM_KEYUP, VK_SPACE, 0));
    Transition(140, 70, 0, 0, "7,5");
    EXPECT_EQ((std::vector<UINT>{WM_USER, WM_KEYUP}), g_received);
    bool bRestUntouched = false;
    EXPECT_EQ(200, CountCopiedBlocks(140, 70, 7, &bRestUntouched)) << SavedSurface(m_dest, "dest");
}

TEST_F(TransitionTest, ReloadedModuleCopiesAsBefore)
{
    ASSERT_TRUE(PostMessageA(m_hwnd, WM_LBUTTONDOWN, 0, 0));
    Transition(140, 70, 0, 0, "7,5");
    m_library.Free();

    CPluginLibrary library;
    ASSERT_NE(nullptr, library.Handle());
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition = library.FindTransition();
    ASSERT_NE(nullptr, pfnTransition);
    FillPage(m_dest, kUntouched);
    char szSettings[] = "7,1";
    pfnTransition(m_dest.GetDC(), m_source.GetDC(), 140, 70, 0, 0, 0, szSettings);
    bool bRestUntouched = false;
    EXPECT_EQ(200, CountCopiedBlocks(140, 70, 7, &bRestUntouched)) << SavedSurface(m_dest, "dest");
}

// Started on another thread 30 ms after the transition of the calling thread, whose click has
// already been taken by then.
struct OtherThreadTransition
{
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition;
    DWORD dwStartedAt;
};

DWORD WINAPI RunSmallTransitionLater(LPVOID pParam)
{
    OtherThreadTransition* pOther = static_cast<OtherThreadTransition*>(pParam);
    CPageImage source, dest;
    std::string strError;
    if (!source.Create(70, 70, strError) || !dest.Create(70, 70, strError))
        return 1;
    FillPattern(source);
    Sleep(30);
    pOther->dwStartedAt = GetTickCount();
    char szSettings[] = "7,1";
    pOther->pfnTransition(dest.GetDC(), source.GetDC(), 70, 70, 0, 0, 0, szSettings);
    return 0;
}

// A transition on another thread must not undo a click in this thread's wait: this one stops
// after its first batch, and the next call here copies everything again.
TEST_F(TransitionTest, TransitionOnAnotherThreadDoesNotUndoAClick)
{
    const int kSide = 700; // 10,000 blocks of 7
    CPageImage source, dest;
    std::string strError;
    ASSERT_TRUE(source.Create(kSide, kSide, strError) && dest.Create(kSide, kSide, strError))
        << strError;
    FillPattern(source);
    FillPage(dest, kUntouched);

    ASSERT_TRUE(PostMessageA(m_hwnd, WM_LBUTTONDOWN, 0, 0));
    OtherThreadTransition other = {m_pfnTransition, 0};
    HANDLE hThread = CreateThread(nullptr, 0, RunSmallTransitionLater, &other, 0, nullptr);
    ASSERT_NE(nullptr, hThread);
    const DWORD dwStart = GetTickCount();
    char szSettings[] = "7,100";
    m_pfnTransition(dest.GetDC(), source.GetDC(), kSide, kSide, 0, 0, 0, szSettings);
    const DWORD dwEnd = GetTickCount();
    const DWORD dwWait = WaitForSingleObject(hThread, 20000);
    CloseHandle(hThread);
    ASSERT_EQ(WAIT_OBJECT_0, dwWait) << "the other thread's transition did not return";

    bool bRestUntouched = false;
    EXPECT_EQ(100, CountCopiedBlocksOf(dest, source, kSide, kSide, 7, &bRestUntouched))
        << "copied for " << dwEnd - dwStart << " ms" << SavedSurface(dest, "dest");
    EXPECT_TRUE(bRestUntouched) << SavedSurface(dest, "dest");
    // Otherwise the case did not test what it says.
    const LONG nOtherAt = static_cast<LONG>(other.dwStartedAt - dwStart);
    EXPECT_TRUE(nOtherAt >= 0 && nOtherAt < static_cast<LONG>(dwEnd - dwStart))
        << "the other thread started at " << nOtherAt << " ms, outside this transition's "
        << dwEnd - dwStart << " ms";

    FillPage(m_dest, kUntouched);
    Transition(140, 70, 0, 0, "7,0");
    EXPECT_EQ(200, CountCopiedBlocks(140, 70, 7, &bRestUntouched))
        << "the next call" << SavedSurface(m_dest, "next call");
}

// A host whose window procedure ends its thread during a pause: the transition running there
// never returns.
const char kEndingThreadClass[] = "DissolveEndingThread";

LRESULT CALLBACK EndThreadOnUser(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        ExitThread(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct EndingThreadCall
{
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition;
    HDC hdcDest;
    HDC hdcSource;
    bool bReturned;
};

DWORD WINAPI RunTransitionThatEndsItsThread(LPVOID pParam)
{
    EndingThreadCall* pCall = static_cast<EndingThreadCall*>(pParam);
    HWND hwnd = CreateWindowExA(0, kEndingThreadClass, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    if (hwnd == nullptr || !PostMessageA(hwnd, WM_USER, 0, 0))
        return 1;
    char szSettings[] = "7,5";
    pCall->pfnTransition(pCall->hdcDest, pCall->hdcSource, 140, 70, 0, 0, 0, szSettings);
    pCall->bReturned = true;
    return 2;
}

// ExitThread from a window procedure during a pause: the transitions that thread ran no longer
// count as running once it has ended, so after a click the next transition plays in full again.
TEST_F(TransitionTest, ThreadEndedInsideATransitionDoesNotDisableTheEffect)
{
    ASSERT_EQ(0u, RegisterProgramWindowClass(kEndingThreadClass, EndThreadOnUser))
        << "the window class was refused";
    EndingThreadCall call = {m_pfnTransition, m_dest.GetDC(), m_source.GetDC(), false};
    HANDLE hThread = CreateThread(nullptr, 0, RunTransitionThatEndsItsThread, &call, 0, nullptr);
    ASSERT_NE(nullptr, hThread);
    const DWORD dwWait = WaitForSingleObject(hThread, 10000);
    DWORD dwExitCode = 0xFFFFFFFF;
    GetExitCodeThread(hThread, &dwExitCode);
    CloseHandle(hThread);
    ASSERT_EQ(WAIT_OBJECT_0, dwWait) << "the thread did not end";
    ASSERT_EQ(0u, dwExitCode) << "expected the thread to end in its window procedure, exit code "
                              << dwExitCode << (call.bReturned ? ": the call returned" : "");

    struct Step
    {
        const char* pszName;
        bool bClick;
        int nCopied; // of the 200 blocks
    };
    const Step kSteps[] = {
        {"cut short by a click", true, 100},
        {"the next one, with none running", false, 200},
    };
    for (const Step& step : kSteps)
    {
        SCOPED_TRACE(step.pszName);
        FillPage(m_dest, kUntouched);
        if (step.bClick)
        {
            ASSERT_TRUE(PostMessageA(m_hwnd, WM_LBUTTONDOWN, 0, 0));
        }
        Transition(140, 70, 0, 0, "7,5");
        bool bRestUntouched = false;
        EXPECT_EQ(step.nCopied, CountCopiedBlocks(140, 70, 7, &bRestUntouched))
            << SavedSurface(m_dest, step.pszName);
    }
}

// A host that drops input in a hook, as such hooks are usually written: nonzero for HC_ACTION, when
// the message is being taken from the queue. The transition runs on a thread of its own, with a
// window under the cursor and the keyboard focus, while this thread keeps making the input.
LONG g_nInputDropped = 0;

LRESULT CALLBACK DropTakenInput(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION)
    {
        InterlockedIncrement(&g_nInputDropped);
        return 1;
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

struct HookedTransition
{
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition;
    HDC hdcDest;
    HDC hdcSource;
    int nHookType;
    HANDLE hReady;    // set once the window and the hook are in place
    HANDLE hReturned; // set when the call returns
    bool bHooked;
};

const int kHookedWidth = 280; // 400 blocks of 7: four pauses
const int kHookedHeight = 70;
const char kHookedClass[] = "DissolveHookedHost";

LRESULT CALLBACK HookedHostWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

DWORD WINAPI RunHookedTransition(LPVOID pParam)
{
    HookedTransition* pCall = static_cast<HookedTransition*>(pParam);
    HWND hwnd = CreateWindowExA(0, kHookedClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    HHOOK hHook =
        SetWindowsHookExA(pCall->nHookType, DropTakenInput, nullptr, GetCurrentThreadId());
    pCall->bHooked = hwnd != nullptr && hHook != nullptr;
    if (hwnd != nullptr && pCall->nHookType == WH_KEYBOARD)
    {
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
    }
    SetEvent(pCall->hReady);
    if (pCall->bHooked)
    {
        char szSettings[] = "7,10";
        pCall->pfnTransition(pCall->hdcDest, pCall->hdcSource, kHookedWidth, kHookedHeight, 0, 0, 0,
                             szSettings);
    }
    SetEvent(pCall->hReturned);
    if (hHook != nullptr)
        UnhookWindowsHookEx(hHook);
    if (hwnd != nullptr)
        DestroyWindow(hwnd);
    return 0;
}

// One event of the input the hook drops: the mouse moved a pixel, or a key (not the space bar)
// pressed or released.
void MakeInput(int nHookType, UINT uEvent)
{
    INPUT input = {};
    if (nHookType == WH_MOUSE)
    {
        input.type = INPUT_MOUSE;
        input.mi.dx = (uEvent % 2 == 0) ? 1 : -1;
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
    }
    else
    {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = 'A';
        input.ki.dwFlags = (uEvent % 2 == 0) ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(1, &input, sizeof(input));
}

// A pause takes each message in one call: a hook that drops input as it is taken cannot leave it
// waiting for the next message, however much input keeps coming.
TEST_F(TransitionTest, HookThatDropsTakenInputDoesNotHoldThePause)
{
    struct HookCase
    {
        const char* pszName;
        int nHookType;
    };
    const HookCase kCases[] = {
        {"WH_MOUSE, the mouse moving", WH_MOUSE},
        {"WH_KEYBOARD, a key pressed and released", WH_KEYBOARD},
    };
    // The four pauses take about 50 ms.
    const DWORD kDeadlineMs = 3000;
    ASSERT_EQ(0u, RegisterProgramWindowClass(kHookedClass, HookedHostWndProc))
        << "the window class was refused";
    for (const HookCase& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        FillPage(m_dest, kUntouched);
        g_nInputDropped = 0;
        HookedTransition call = {m_pfnTransition,
                                 m_dest.GetDC(),
                                 m_source.GetDC(),
                                 c.nHookType,
                                 CreateEventA(nullptr, TRUE, FALSE, nullptr),
                                 CreateEventA(nullptr, TRUE, FALSE, nullptr),
                                 false};
        ASSERT_TRUE(call.hReady != nullptr && call.hReturned != nullptr);
        SetCursorPos(100, 100);
        DWORD dwThreadId = 0;
        HANDLE hThread = CreateThread(nullptr, 0, RunHookedTransition, &call, 0, &dwThreadId);
        ASSERT_NE(nullptr, hThread);
        WaitForSingleObject(call.hReady, 5000);

        const DWORD dwStart = GetTickCount();
        UINT uEvent = 0;
        bool bReturned = false;
        while (!bReturned && GetTickCount() - dwStart < kDeadlineMs)
        {
            MakeInput(c.nHookType, uEvent++);
            bReturned = WaitForSingleObject(call.hReturned, 1) == WAIT_OBJECT_0;
        }
        const DWORD dwTook = GetTickCount() - dwStart;
        // No key left down; a pause held in its wait for a message is let go, so the case ends.
        if (c.nHookType == WH_KEYBOARD && uEvent % 2 == 1)
            MakeInput(c.nHookType, uEvent);
        while (WaitForSingleObject(hThread, 10) == WAIT_TIMEOUT && GetTickCount() - dwStart < 20000)
            PostThreadMessageA(dwThreadId, WM_USER, 0, 0);
        CloseHandle(hThread);
        CloseHandle(call.hReady);
        CloseHandle(call.hReturned);

        ASSERT_TRUE(call.bHooked) << "the window or the hook could not be made";
        EXPECT_TRUE(bReturned) << "expected the call to return within " << kDeadlineMs
                               << " ms, got still running after " << dwTook << " ms";
        EXPECT_GT(g_nInputDropped, 0) << "the hook dropped no input: the case tested nothing";
        bool bRestUntouched = false;
        EXPECT_EQ(400, CountCopiedBlocks(kHookedWidth, kHookedHeight, 7, &bRestUntouched))
            << SavedSurface(m_dest, c.pszName);
        DrainQueue();
    }
}

// The blocks the module copies, seen through its import of BitBlt (its heap requests through the
// support library's counter). The copies go nowhere: the grids here are far larger than any
// surface a test could hold.
struct ModuleCalls
{
    LONG nCopies = 0;
    LONG nStrayCopies = 0; // not one whole block of the grid, or one copied twice
    int nBlockSize = 4;
    int nColumns = 0;
    int nRows = 0;
    std::vector<bool> copied; // by grid position
};

ModuleCalls g_calls;
BOOL WINAPI RecordingBitBlt(HDC, int x, int y, int cx, int cy, HDC, int, int, DWORD)
{
    ++g_calls.nCopies;
    const int nSize = g_calls.nBlockSize;
    const int nColumn = x / nSize;
    const int nRow = y / nSize;
    if (x % nSize != 0 || y % nSize != 0 || cx != nSize || cy != nSize ||
        nColumn >= g_calls.nColumns || nRow >= g_calls.nRows ||
        g_calls.copied[static_cast<size_t>(nRow) * g_calls.nColumns + nColumn])
    {
        ++g_calls.nStrayCopies;
        return TRUE;
    }
    g_calls.copied[static_cast<size_t>(nRow) * g_calls.nColumns + nColumn] = true;
    return TRUE;
}

struct GridCall
{
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition;
    int nWidth, nHeight;
    char szSettings[8];
};

DWORD WINAPI RunGridCall(LPVOID pParam)
{
    GridCall* pCall = static_cast<GridCall*>(pParam);
    pCall->pfnTransition(nullptr, nullptr, pCall->nWidth, pCall->nHeight, 0, 0, 0,
                         pCall->szSettings);
    return 0;
}

// The host's own thread, allocating and freeing 64 MB over and over while a call runs: what the
// module takes meanwhile shows as the host's allocations that fail.
class CHostAllocations
{
  public:
    CHostAllocations()
        : m_hFirst(CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_lStop(0), m_lMade(0),
          m_lFailed(0), m_hThread(nullptr)
    {
        if (m_hFirst != nullptr)
            m_hThread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        // The first is made before the call starts, so that even a call that returns at once
        // has the host allocating beside it.
        if (m_hThread != nullptr)
            WaitForSingleObject(m_hFirst, 5000);
    }
    ~CHostAllocations()
    {
        Stop();
        if (m_hFirst != nullptr)
            CloseHandle(m_hFirst);
    }
    CHostAllocations(const CHostAllocations&) = delete;
    CHostAllocations& operator=(const CHostAllocations&) = delete;

    bool IsRunning() const
    {
        return m_hThread != nullptr;
    }
    void Stop()
    {
        InterlockedExchange(&m_lStop, 1);
        if (m_hThread != nullptr)
        {
            WaitForSingleObject(m_hThread, INFINITE);
            CloseHandle(m_hThread);
            m_hThread = nullptr;
        }
    }
    LONG Made() const
    {
        return m_lMade;
    }
    LONG Failed() const
    {
        return m_lFailed;
    }

  private:
    static DWORD WINAPI Run(LPVOID pParam)
    {
        CHostAllocations* pThis = static_cast<CHostAllocations*>(pParam);
        const SIZE_T cbEach = 64 << 20;
        while (InterlockedCompareExchange(&pThis->m_lStop, 0, 0) == 0)
        {
            void* pBlock = HeapAlloc(GetProcessHeap(), 0, cbEach);
            if (pBlock == nullptr)
                InterlockedIncrement(&pThis->m_lFailed);
            HeapFree(GetProcessHeap(), 0, pBlock);
            InterlockedIncrement(&pThis->m_lMade);
            SetEvent(pThis->m_hFirst);
        }
        return 0;
    }

    HANDLE m_hFirst;
    volatile LONG m_lStop;
    volatile LONG m_lMade;
    volatile LONG m_lFailed;
    HANDLE m_hThread;
};

struct GridCase
{
    const char* pszName;
    int nWidth, nHeight;
    const char* pszSettings;
    bool bPlays;        // it has blocks, and its memory can be had
    DWORD dwDeadlineMs; // for the call to return
};

// name, size, settings, whether it plays, how long the call may take
const GridCase kGridCases[] = {
    {"46341x46341 b4: 134 million blocks, past 2 GB", 46341, 46341, "4,0", false, 100},
    {"65536x32768 b4: 2^27 blocks, past 2 GB", 65536, 32768, "4,0", false, 100},
    {"37836x37836 b4: 89 million blocks, just under 2 GB", 37836, 37836, "4,0", false, 100},
    {"INT_MAXx3600 b300: 86 million blocks, just under 2 GB", INT_MAX, 3600, "300,0", false, 100},
    {"8192x8192 b4: 4.2 million blocks, 100 MB", 8192, 8192, "4,0", true, 20000},
    {"0xINT_MAX b4: no block", 0, INT_MAX, "4,0", false, 50},
    {"INT_MAXx0 b4: no block", INT_MAX, 0, "4,0", false, 50},
};

// A grid whose memory cannot be had, or one with no block, takes nothing from the host: the call
// returns at once, copies nothing and asks the heap for nothing, its committed memory stays under
// 64 MB, and a host thread's 64 MB allocations keep succeeding meanwhile. One that fits still
// copies every block once and gives back all it took.
TEST_F(TransitionTest, GridThatCannotBeHadOrIsEmptyTakesNothingFromTheHost)
{
    const SIZE_T cbMostCommitted = 64 << 20;
    CModuleHeapCounter heap(m_library.Handle());
    CImportPatch bitBlt(m_library.Handle(), "gdi32.dll", "BitBlt",
                        reinterpret_cast<void*>(RecordingBitBlt));
    ASSERT_TRUE(heap.IsActive() && bitBlt.IsActive())
        << "the module's imports of HeapAlloc, HeapFree and BitBlt were not found";

    for (const GridCase& c : kGridCases)
    {
        SCOPED_TRACE(c.pszName);
        g_calls = ModuleCalls();
        heap.Reset();
        if (c.bPlays)
        {
            g_calls.nColumns = (c.nWidth + 3) / 4;
            g_calls.nRows = (c.nHeight + 3) / 4;
            g_calls.copied.assign(static_cast<size_t>(g_calls.nColumns) * g_calls.nRows, false);
        }
        GridCall call = {m_pfnTransition, c.nWidth, c.nHeight, ""};
        lstrcpynA(call.szSettings, c.pszSettings, sizeof(call.szSettings));
        CHostAllocations host;
        ASSERT_TRUE(host.IsRunning()) << "the host's thread did not start";
        const DWORD dwStart = GetTickCount();
        HANDLE hThread = CreateThread(nullptr, 0, RunGridCall, &call, 0, nullptr);
        ASSERT_NE(nullptr, hThread);
        const DWORD dwWait = WaitForSingleObject(hThread, c.dwDeadlineMs);
        // Counted to the end either way, so that the next case starts clean.
        WaitForSingleObject(hThread, INFINITE);
        const DWORD dwTook = GetTickCount() - dwStart;
        CloseHandle(hThread);
        host.Stop();

        EXPECT_EQ(WAIT_OBJECT_0, dwWait) << "expected the call to return within " << c.dwDeadlineMs
                                         << " ms, got " << dwTook << " ms";
        EXPECT_EQ(0, host.Failed()) << "the host's 64 MB allocations: " << host.Failed() << " of "
                                    << host.Made() << " failed";
        EXPECT_EQ(0, heap.Counts().nLive) << "heap blocks still held after the call";
        if (c.bPlays)
        {
            EXPECT_EQ(g_calls.nColumns * g_calls.nRows, g_calls.nCopies);
            EXPECT_EQ(0, g_calls.nStrayCopies) << "copies that were not one new whole block";
        }
        else
        {
            EXPECT_EQ(0, g_calls.nCopies);
            EXPECT_LT(heap.Counts().cbPeakCommitted, cbMostCommitted)
                << "expected the module's committed memory to stay under 64 MB, got a peak of "
                << heap.Counts().cbPeakCommitted / (1 << 20) << " MB";
            EXPECT_EQ(0, heap.Counts().nRequests)
                << "heap requests, " << heap.Counts().cbRequested << " bytes in all";
        }
    }
}

// The quit request survives the call with its exit code, whether a wait took it or not.
TEST_F(TransitionTest, QuitRequestIsStillQueuedAfterTheCall)
{
    const char* kSettings[] = {"7,0", "7,5", "4,20"};
    for (const char* pszSettings : kSettings)
    {
        SCOPED_TRACE(pszSettings);
        PostQuitMessage(77);
        Transition(140, 70, 0, 0, pszSettings);
        MSG msg = {};
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(77u, msg.wParam);
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    }
}

} // namespace
