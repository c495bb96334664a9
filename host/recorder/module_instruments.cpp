// The replacements of the module's GetTickCount and BitBlt: each does a constant amount of work
// besides the call it stands for, so the call it measures runs as in a plain host.
#include "host/recorder/module_instruments.h"

#include "host/common/host_output.h"
#include "host/common/stopwatch.h"
#include "host/recorder/tick_model.h"
#include "include/dissolve_plugin.h"

#include <memory>

namespace
{

typedef DWORD(WINAPI* PFN_GETTICKCOUNT)();
typedef BOOL(WINAPI* PFN_BITBLT)(HDC, int, int, int, int, HDC, int, int, DWORD);

// Long calls report how far they are every so often.
const double kProgressIntervalMs = 2000.0;

PFN_GETTICKCOUNT g_pfnGetTickCount = nullptr;
PFN_BITBLT g_pfnBitBlt = nullptr;
std::unique_ptr<CTickModel> g_pTickModel; // null: the platform's clock
CStopwatch g_clock;                       // the model's time, from the install

// The call being logged, if any.
struct CallState
{
    bool bLogging = false;
    HDC hdcDest = nullptr;
    HDC hdcSource = nullptr;
    CStopwatch stopwatch;
    CopyLog log;
    bool bInWait = false; // readings since the last copy
    int nBlocks = 0;
    double dNextProgressMs = kProgressIntervalMs;
};
CallState g_call;

void ReportProgress(double dNowMs)
{
    g_call.dNextProgressMs = dNowMs + kProgressIntervalMs;
    const size_t nCopies = g_call.log.copies.size();
    const int nPercent =
        g_call.nBlocks > 0 ? static_cast<int>(100.0 * static_cast<double>(nCopies) / g_call.nBlocks)
                           : 0;
    PrintError("playing: " + std::to_string(nPercent > 100 ? 100 : nPercent) +
               "% of the blocks after " + std::to_string(static_cast<int>(dNowMs / 1000.0)) +
               " s, " + std::to_string(g_call.log.waits.size()) + " waits");
}

DWORD WINAPI ServedGetTickCount()
{
    DWORD dwValue = 0;
    long long llStep = 0;
    if (g_pTickModel)
    {
        const double dElapsedMs = g_clock.ElapsedMs();
        llStep = g_pTickModel->StepAt(dElapsedMs);
        dwValue = g_pTickModel->ValueAt(dElapsedMs);
    }
    else
        dwValue = g_pfnGetTickCount();
    if (!g_call.bLogging)
        return dwValue;
    if (!g_call.bInWait)
    {
        g_call.bInWait = true;
        const double dNowMs = g_call.stopwatch.ElapsedMs();
        g_call.log.waits.push_back({dNowMs, dwValue, dwValue, llStep, llStep});
        if (dNowMs >= g_call.dNextProgressMs)
            ReportProgress(dNowMs);
    }
    LoggedWait& wait = g_call.log.waits.back();
    wait.uLastReading = dwValue;
    wait.llLastStep = llStep;
    return dwValue;
}

BOOL WINAPI LoggedBitBlt(HDC hdcDest, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                         DWORD dwRop)
{
    const BOOL bResult = g_pfnBitBlt(hdcDest, x, y, cx, cy, hdcSrc, x1, y1, dwRop);
    if (g_call.bLogging)
    {
        const bool bFromSource =
            bResult && hdcDest == g_call.hdcDest && hdcSrc == g_call.hdcSource && dwRop == SRCCOPY;
        g_call.bInWait = false;
        g_call.log.copies.push_back({x, y, cx, cy, x1, y1, bFromSource,
                                     static_cast<int>(g_call.log.waits.size()),
                                     g_call.stopwatch.ElapsedMs()});
    }
    return bResult;
}

bool IsWine()
{
    HMODULE hNtdll = GetModuleHandleW(L"ntdll.dll");
    return hNtdll != nullptr && GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

} // namespace

double DefaultTickMs()
{
    return IsWine() ? kWindowsTimerMs : 0.0;
}

void CModuleInstruments::Install(CPluginModule& module, double dTickMs)
{
    void* pvOriginal = nullptr;
    m_bClockServed = module.RedirectImport(
        "GetTickCount", reinterpret_cast<void*>(ServedGetTickCount), &pvOriginal);
    if (m_bClockServed)
        g_pfnGetTickCount = reinterpret_cast<PFN_GETTICKCOUNT>(pvOriginal);
    if (module.RedirectImport("BitBlt", reinterpret_cast<void*>(LoggedBitBlt), &pvOriginal))
        g_pfnBitBlt = reinterpret_cast<PFN_BITBLT>(pvOriginal);
    // The model starts where the platform's counter stands, so its values look like uptime.
    if (dTickMs > 0.0)
        g_pTickModel.reset(new CTickModel(dTickMs, GetTickCount()));
    g_clock.Restart();
}

void CModuleInstruments::BeginCall(HDC hdcDest, HDC hdcSource, size_t nExpectedCopies, int nBlocks)
{
    g_call.log = CopyLog();
    // Room made before the call, so that no copy waits for the log to grow.
    g_call.log.copies.reserve(nExpectedCopies);
    g_call.log.waits.reserve(nExpectedCopies / DISSOLVE_BLOCKS_PER_BATCH + 16);
    g_call.hdcDest = hdcDest;
    g_call.hdcSource = hdcSource;
    g_call.bInWait = false;
    g_call.nBlocks = nBlocks;
    g_call.dNextProgressMs = kProgressIntervalMs;
    g_call.stopwatch.Restart();
    g_call.bLogging = true;
}

void CModuleInstruments::EndCall(CopyLog& log)
{
    g_call.log.dEndMs = g_call.stopwatch.ElapsedMs();
    g_call.bLogging = false;
    log = std::move(g_call.log);
    g_call.log = CopyLog();
}
