// Under wine: the transition as a plain host calls it, with nothing of its own running: the
// preview host's built-in pages, the module's clock and copies untouched. The figure the
// preview's own call time is held against (scripts/bench.sh preview).
// Usage: plain_host_bench.exe WxH [settings] [runs]
#include "host/common/stopwatch.h"
#include "host/pages/built_in_pages.h"
#include "host/pages/page_image.h"
#include "include/dissolve_plugin.h"
#include "tests/windows/support/plugin_library.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int nWidth = 640, nHeight = 480;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &nWidth, &nHeight) != 2)
    {
        std::fprintf(stderr, "usage: plain_host_bench WxH [settings] [runs]\n");
        return 2;
    }
    std::string strSettings = argc > 2 ? argv[2] : DISSOLVE_DEFAULT_SETTINGS;
    const int nRuns = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    CPluginLibrary library;
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition = library.FindTransition();
    std::string strError;
    CPageImage oldPage, newPage;
    if (pfnTransition == nullptr || !oldPage.Create(nWidth, nHeight, strError) ||
        !newPage.Create(nWidth, nHeight, strError))
    {
        std::fprintf(stderr, "cannot load Dissolve.tns or make the pages %s\n", strError.c_str());
        return 1;
    }
    DrawBuiltInPage(1, oldPage);
    DrawBuiltInPage(2, newPage);
    std::vector<double> times;
    for (int i = 0; i < nRuns; ++i)
    {
        CPageImage destination;
        if (!destination.CreateCopyOf(oldPage, strError))
            return 1;
        std::vector<char> settings(strSettings.begin(), strSettings.end());
        settings.push_back('\0');
        CStopwatch stopwatch;
        pfnTransition(destination.GetDC(), newPage.GetDC(), nWidth, nHeight, 0, 0, 0,
                      settings.data());
        times.push_back(stopwatch.ElapsedMs());
        GdiFlush();
        if (CountDifferentPixels(destination, newPage) != 0)
        {
            std::fprintf(stderr, "the destination does not show the new page\n");
            return 1;
        }
    }
    std::printf("plain host %dx%d %s:", nWidth, nHeight, strSettings.c_str());
    for (double dTime : times)
        std::printf(" %.1f", dTime);
    std::sort(times.begin(), times.end());
    std::printf(" ms; median %.1f ms\n", times[times.size() / 2]);
    return 0;
}
