// Under wine: 1,000 delay-0 transitions of 640x480 b7, then aborted ones and ones that run out of
// memory, with the process's GDI objects and committed heap before and after each, so that a
// leak on any path shows.
#include "tests/windows/support/dib_surface.h"
#include "tests/windows/support/heap_usage.h"
#include "tests/windows/support/plugin_library.h"
#include "tests/windows/support/window_class.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>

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
    CDibSurface source(640, 480), dest(640, 480);
    const char szClass[] = "DissolveSoak";
    DWORD dwClassError = RegisterProgramWindowClass(szClass, QuietWndProc);
    if (dwClassError != ERROR_SUCCESS)
    {
        std::printf("the window class was refused (error %lu)\n", dwClassError);
        return 1;
    }
    HWND hwnd = CreateWindowExA(0, szClass, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (!source.IsValid() || !dest.IsValid() || hwnd == nullptr)
    {
        std::printf("no surfaces or window\n");
        return 1;
    }
    source.FillPattern();
    char szFast[] = "7,0";
    char szPaced[] = "7,1";

    // Each path runs once before it is measured, so that what the platform sets up once is not
    // counted.
    const int kFastCalls = 1000;
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        int nCalls = nRound == 0 ? 1 : kFastCalls;
        Usage before = MeasureUsage(dest.Dc());
        for (int i = 0; i < nCalls; ++i)
            pfnTransition(dest.Dc(), source.Dc(), 640, 480, 0, 0, 0, szFast);
        if (nRound == 1)
            Report("1000 transitions 640x480 b7, delay 0", before, MeasureUsage(dest.Dc()));
    }

    for (int nRound = 0; nRound < 2; ++nRound)
    {
        int nCalls = nRound == 0 ? 1 : 100;
        Usage before = MeasureUsage(dest.Dc());
        for (int i = 0; i < nCalls; ++i)
        {
            PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
            pfnTransition(dest.Dc(), source.Dc(), 640, 480, 0, 0, 0, szPaced);
        }
        if (nRound == 1)
            Report("100 transitions aborted in their first wait", before, MeasureUsage(dest.Dc()));
    }

    // 89 million blocks: the list (358 MB) and its records (1.79 GB) pass the 2 GB bound, but
    // the address space runs out first, part-way through the records.
    char szSmall[] = "4,0";
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        int nCalls = nRound == 0 ? 1 : 3;
        Usage before = MeasureUsage(dest.Dc());
        for (int i = 0; i < nCalls; ++i)
            pfnTransition(dest.Dc(), source.Dc(), 37836, 37836, 0, 0, 0, szSmall);
        if (nRound == 1)
            Report("3 transitions that run out of memory (37836x37836 b4)", before,
                   MeasureUsage(dest.Dc()));
    }

    DestroyWindow(hwnd);
    return 0;
}
