// Under wine: 1,000 delay-0 transitions of 640x480 b7, then aborted ones, ones whose grid cannot be
// had and ones with no block, with the process's GDI objects and committed heap before and after
// each, so that a leak on any path shows; the last two also with their time per call and the most
// the module committed meanwhile, counted through its imports.
#include "tests/windows/support/heap_usage.h"
#include "tests/windows/support/module_heap_counter.h"
#include "tests/windows/support/page_pixels.h"
#include "tests/windows/support/plugin_library.h"
#include "tests/windows/support/window_class.h"

#include <windows.h>

#include <psapi.h>

#include <climits>
#include <cstdio>
#include <string>

namespace
{

struct Usage
{
    DWORD dwGdiObjects;
    HeapUsage heaps;
    SIZE_T cbPagefile; // the process's committed memory
    HGDIOBJ hBitmap;   // what the destination has selected
};

Usage MeasureUsage(HDC hdc)
{
    Usage usage = {};
    usage.hBitmap = GetCurrentObject(hdc, OBJ_BITMAP);
    usage.dwGdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    usage.heaps = MeasureHeapUsage();
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof(counters)))
        usage.cbPagefile = counters.PagefileUsage;
    return usage;
}

void Report(const char* pszPhase, const Usage& before, const Usage& after)
{
    std::printf("%s: GDI objects %lu -> %lu; heap in use %lu -> %lu bytes; heap committed %lu -> "
                "%lu bytes; process committed %lu -> %lu KiB; selected bitmap %s\n",
                pszPhase, before.dwGdiObjects, after.dwGdiObjects,
                static_cast<unsigned long>(before.heaps.cbBusy),
                static_cast<unsigned long>(after.heaps.cbBusy),
                static_cast<unsigned long>(before.heaps.cbCommitted),
                static_cast<unsigned long>(after.heaps.cbCommitted),
                static_cast<unsigned long>(before.cbPagefile / 1024),
                static_cast<unsigned long>(after.cbPagefile / 1024),
                before.hBitmap == after.hBitmap ? "unchanged" : "CHANGED");
}

LRESULT CALLBACK QuietWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

int main()
{
    CPluginLibrary library;
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition = library.FindTransition();
    if (pfnTransition == nullptr)
    {
        std::printf("Dissolve.tns or its transition export not found\n");
        return 1;
    }
    CPageImage source, dest;
    std::string strError;
    const bool bPages = source.Create(640, 480, strError) && dest.Create(640, 480, strError);
    const char szClass[] = "DissolveSoak";
    DWORD dwClassError = RegisterProgramWindowClass(szClass, QuietWndProc);
    if (dwClassError != ERROR_SUCCESS)
    {
        std::printf("the window class was refused (error %lu)\n", dwClassError);
        return 1;
    }
    HWND hwnd = CreateWindowExA(0, szClass, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (!bPages || hwnd == nullptr)
    {
        std::printf("no surfaces or window %s\n", strError.c_str());
        return 1;
    }
    FillPattern(source);
    char szFast[] = "7,0";
    char szPaced[] = "7,1";

    // Each path runs once before it is measured, so that what the platform sets up once is not
    // counted.
    const int kFastCalls = 1000;
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        int nCalls = nRound == 0 ? 1 : kFastCalls;
        Usage before = MeasureUsage(dest.GetDC());
        for (int i = 0; i < nCalls; ++i)
            pfnTransition(dest.GetDC(), source.GetDC(), 640, 480, 0, 0, 0, szFast);
        if (nRound == 1)
            Report("1000 transitions 640x480 b7, delay 0", before, MeasureUsage(dest.GetDC()));
    }

    for (int nRound = 0; nRound < 2; ++nRound)
    {
        int nCalls = nRound == 0 ? 1 : 100;
        Usage before = MeasureUsage(dest.GetDC());
        for (int i = 0; i < nCalls; ++i)
        {
            PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
            pfnTransition(dest.GetDC(), source.GetDC(), 640, 480, 0, 0, 0, szPaced);
        }
        if (nRound == 1)
            Report("100 transitions aborted in their first wait", before,
                   MeasureUsage(dest.GetDC()));
    }

    // Grids whose list and records pass just under the 2 GB bound, which the address space
    // cannot hold: 89 million blocks (a list of 358 MB, records of 1.79 GB), 86 million (344 MB
    // and 1.72 GB); and grids of no block whose other side is as long as can be.
    struct TimedPath
    {
        const char* pszName;
        int nWidth, nHeight;
        const char* pszSettings;
    };
    const TimedPath kTimedPaths[] = {
        {"3 transitions whose grid cannot be had (37836x37836 b4)", 37836, 37836, "4,0"},
        {"3 transitions whose grid cannot be had (INT_MAXx3600 b300)", INT_MAX, 3600, "300,0"},
        {"3 transitions of no block (0xINT_MAX b4)", 0, INT_MAX, "4,0"},
    };
    LARGE_INTEGER frequency = {};
    QueryPerformanceFrequency(&frequency);
    CModuleHeapCounter heap(library.Handle());
    for (const TimedPath& path : kTimedPaths)
    {
        char szSettings[8];
        lstrcpynA(szSettings, path.pszSettings, sizeof(szSettings));
        for (int nRound = 0; nRound < 2; ++nRound)
        {
            const int nCalls = nRound == 0 ? 1 : 3;
            Usage before = MeasureUsage(dest.GetDC());
            heap.Reset();
            LARGE_INTEGER start = {}, end = {};
            QueryPerformanceCounter(&start);
            for (int i = 0; i < nCalls; ++i)
                pfnTransition(dest.GetDC(), source.GetDC(), path.nWidth, path.nHeight, 0, 0, 0,
                              szSettings);
            QueryPerformanceCounter(&end);
            if (nRound == 0)
                continue;
            Usage after = MeasureUsage(dest.GetDC());
            Report(path.pszName, before, after);
            const double dMsEach = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                                   static_cast<double>(frequency.QuadPart) / nCalls;
            std::printf("  %.2f ms a call; the module's committed memory at most %lu KiB, %ld "
                        "heap requests, %ld reservations\n",
                        dMsEach, static_cast<unsigned long>(heap.Counts().cbPeakCommitted / 1024),
                        heap.Counts().nRequests, heap.Counts().nReservations);
        }
    }

    DestroyWindow(hwnd);
    return 0;
}
