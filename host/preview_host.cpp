// PreviewHost.exe: loads the plug-in as the presentation host does, plays its transition between
// two pages and records it as an animated GIF or PNG frames, or opens its settings dialog.
#include "host/common/error_text.h"
#include "host/common/host_output.h"
#include "host/common/host_text.h"
#include "host/common/stopwatch.h"
#include "host/frames/file_writer.h"
#include "host/frames/frame_files.h"
#include "host/frames/frame_gif.h"
#include "host/frames/frame_pages.h"
#include "host/frames/frame_schedule.h"
#include "host/frames/frame_timing.h"
#include "host/loader/plugin_module.h"
#include "host/pages/built_in_pages.h"
#include "host/pages/page_image.h"
#include "host/pictures/imaging.h"
#include "host/pictures/page_files.h"
#include "host/recorder/block_tracker.h"
#include "host/recorder/copy_log.h"
#include "host/recorder/module_instruments.h"
#include "host/shell/console_interrupt.h"
#include "host/shell/effect_coverage.h"
#include "host/shell/host_options.h"
#include "host/shell/overwrite_guard.h"
#include "host/window/preview_window.h"
#include "settings_text/transition_settings.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifndef DISSOLVE_HOST_VERSION
#define DISSOLVE_HOST_VERSION "unknown"
#endif

namespace
{

const int kExitOk = 0;
const int kExitError = 1;
const int kExitMismatch = 2;
// 128 + SIGINT, as a shell reports a program that Ctrl-C ended.
const int kExitInterrupted = 130;

std::wstring DefaultModulePath()
{
    WCHAR szPath[MAX_PATH] = {};
    DWORD dwLength = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring strPath(szPath, dwLength);
    size_t nSlash = strPath.find_last_of(L"\\/");
    return (nSlash == std::wstring::npos ? std::wstring() : strPath.substr(0, nSlash + 1)) +
           L"Dissolve.tns";
}

void PrintField(const char* pszLabel, const std::string& strValue)
{
    PrintLine(std::string(pszLabel) + strValue);
}

std::string Format(const char* pszFormat, double dValue)
{
    // Sized by the text, so that no report line is cut short.
    const int nLength = std::snprintf(nullptr, 0, pszFormat, dValue);
    std::vector<char> text(static_cast<size_t>(nLength > 0 ? nLength : 0) + 1);
    std::snprintf(text.data(), text.size(), pszFormat, dValue);
    return text.data();
}

// The texts, as a host lists the plug-in; all are read before the report starts.
bool PrintModuleTexts(CPluginModule& module, const std::wstring& strModule, std::string& strError)
{
    std::string strName, strVersion, strAuthor;
    if (!module.GetPluginName(strName, strError) ||
        !module.GetPluginVersion(strVersion, strError) ||
        !module.GetAuthorInfo(strAuthor, strError))
        return false;
    PrintField("module:   ", Utf8FromWide(strModule));
    PrintField("name:     ", Utf8FromCodePage(strName, kModuleCodePage));
    PrintField("version:  ", Utf8FromCodePage(strVersion, kModuleCodePage));
    // One output line per author line; the lines are separated by CR LF.
    size_t nStart = 0;
    bool bFirst = true;
    while (nStart <= strAuthor.size())
    {
        size_t nBreak = strAuthor.find("\r\n", nStart);
        std::string strLine = strAuthor.substr(
            nStart, nBreak == std::string::npos ? std::string::npos : nBreak - nStart);
        PrintField(bFirst ? "author:   " : "          ",
                   Utf8FromCodePage(strLine, kModuleCodePage));
        bFirst = false;
        if (nBreak == std::string::npos)
            break;
        nStart = nBreak + 2;
    }
    PrintField("help:     ", module.ShowHelpForPlugin() ? "true" : "false");
    return true;
}

// The pages, read and checked before the report starts; strPages describes them for it.
bool PreparePages(const HostOptions& options, IWICImagingFactory* pFactory, CPageImage& oldPage,
                  CPageImage& newPage, std::string& strPages, std::string& strError)
{
    if (options.pages.empty())
    {
        if (!oldPage.Create(options.nWidth, options.nHeight, strError) ||
            !newPage.Create(options.nWidth, options.nHeight, strError))
            return false;
        DrawBuiltInPage(1, oldPage);
        DrawBuiltInPage(2, newPage);
        strPages =
            "built-in, " + std::to_string(options.nWidth) + "x" + std::to_string(options.nHeight);
        return true;
    }
    if (!LoadPagePair(pFactory, options.pages[0], options.pages[1], oldPage, newPage, strError))
        return false;
    strPages = Utf8FromWide(options.pages[0]) + " -> " + Utf8FromWide(options.pages[1]) + ", " +
               std::to_string(newPage.GetWidth()) + "x" + std::to_string(newPage.GetHeight());
    return true;
}

// The outputs are checked before anything plays, so a wrong path costs no waiting. This makes
// and drops the GIF's temporary file and may make the frames folder, so it comes after every
// check that writes nothing.
bool CheckOutputs(const HostOptions& options, COutputFolder& framesFolder, std::string& strError)
{
    if (!options.strGif.empty() && !CheckOutputFile(options.strGif, strError))
        return false;
    if (!options.strFramesDir.empty() && (!framesFolder.Prepare(options.strFramesDir, strError) ||
                                          !CheckFrameFolder(options.strFramesDir, strError)))
        return false;
    return true;
}

std::string DescribeSlowDown(int nSlow)
{
    return nSlow == 1 ? "at its real speed" : "shown " + std::to_string(nSlow) + "\xC3\x97 slower";
}

// "1 frame", "2 frames".
std::string Count(size_t nCount, const char* pszOne, const char* pszMany)
{
    return std::to_string(nCount) + " " + (nCount == 1 ? pszOne : pszMany);
}

std::string DescribeGifSize(const GifSize& size, int nPageWidth, int nPageHeight)
{
    std::string strText = std::to_string(size.nWidth) + "x" + std::to_string(size.nHeight);
    if (size.nWidth == nPageWidth && size.nHeight == nPageHeight)
        return strText;
    const std::string strPage = std::to_string(nPageWidth) + "x" + std::to_string(nPageHeight);
    if (size.nWidth < nPageWidth)
        return strText + " (scaled down from " + strPage + ")";
    return strText + " (enlarged from " + strPage +
           (size.bLimited ? ", as far as a GIF of 8192 a side and 16M pixels goes)" : ")");
}

std::string DescribePageColours(const char* pszPage, const PageColours& colours)
{
    if (colours.bExact)
        return std::string(pszPage) + " in its own " + Count(colours.nColours, "colour", "colours");
    return std::string(pszPage) + " in " + std::to_string(colours.nColours) +
           " colours for its many, dithered";
}

// Progress on standard error once the writing has taken longer than this, and then as often.
const double kProgressIntervalMs = 2000.0;
// Past this size the report says how to make a smaller GIF.
const size_t kLargeGifBytes = 64 * 1024 * 1024;

class CProgress
{
  public:
    explicit CProgress(const char* pszWhat) : m_pszWhat(pszWhat), m_dNextMs(kProgressIntervalMs) {}
    void Report(size_t nDone, size_t nCount)
    {
        const double dNowMs = m_stopwatch.ElapsedMs();
        if (dNowMs < m_dNextMs || nDone == nCount)
            return;
        m_dNextMs = dNowMs + kProgressIntervalMs;
        PrintError(std::string("writing the ") + m_pszWhat + ": " + std::to_string(nDone) + " of " +
                   std::to_string(nCount) + " frames after " +
                   std::to_string(static_cast<int>(dNowMs / 1000.0)) + " s");
    }
    double ElapsedS() const
    {
        return m_stopwatch.ElapsedMs() / 1000.0;
    }

  private:
    CStopwatch m_stopwatch;
    const char* m_pszWhat;
    double m_dNextMs;
};

// The GIF's bytes go to its file as they are made.
class CFileSink : public CGifSink
{
  public:
    explicit CFileSink(CReplacingFile& file) : m_file(file) {}
    // An interrupt stops the writing: the new GIF is dropped and the earlier one kept.
    bool Write(const uint8_t* pBytes, size_t nBytes) override
    {
        return !WasInterrupted() && m_file.Write(pBytes, nBytes);
    }

  private:
    CReplacingFile& m_file;
};

bool WriteGif(const HostOptions& options, const FrameSchedule& schedule, const CopyLog& log,
              const CPageImage& oldPage, const CPageImage& newPage, int nBlocks,
              std::string& strError)
{
    CProgress progress("GIF");
    CReplacingFile file;
    if (!file.Open(options.strGif, strError))
        return false;
    CFileSink sink(file);
    const GifTiming timing =
        TimeGifFrames(schedule.frames, log.dEndMs, options.nSlow, options.nHoldMs);
    const GifSize size = GifSizeFor(newPage.GetWidth(), newPage.GetHeight(), options.nGifWidth);
    const FrameGifInput input = {oldPage.GetPixels(),
                                 newPage.GetPixels(),
                                 newPage.GetWidth(),
                                 newPage.GetHeight(),
                                 &log,
                                 &timing.frames,
                                 size};
    FrameGifReport report;
    WriteFrameGif(input, sink, report,
                  [&](size_t nWritten, size_t nFrames) { progress.Report(nWritten, nFrames); });
    // Not renamed into place once interrupted: the temporary file goes with the writer.
    if (WasInterrupted() || !file.Commit(strError))
        return false;

    PrintField("gif:      ", Utf8FromWide(options.strGif) + ": " +
                                 Count(report.nFrames, "frame", "frames") + ", " +
                                 DescribeGifSize(size, newPage.GetWidth(), newPage.GetHeight()) +
                                 ", " + std::to_string(report.nBytes) + " bytes, plays " +
                                 Format("%.2f s", timing.llPlaysCs / 100.0) + ", written in " +
                                 Format("%.2f s", progress.ElapsedS()));
    const size_t nLeftOut = schedule.frames.size() - timing.frames.size();
    if (nLeftOut > 0)
        PrintField("          ", std::to_string(nLeftOut) + " of the " +
                                     Count(schedule.frames.size(), "frame", "frames") +
                                     " left out, each shorter than 2/100 s: the one before "
                                     "shows longer");
    const double dHoldS = options.nHoldMs / 1000.0;
    const std::string strHolds = ", between " + Format("%.1f s", dHoldS) + " of the old page and " +
                                 Format("%.1f s", dHoldS) + " of the new";
    if (timing.nHeldAtLongest == 0)
    {
        const double dEffectS =
            (timing.llPlaysCs - 2 * std::llround(options.nHoldMs / 10.0)) / 100.0;
        PrintField("          ", "the effect's " + Format("%.1f ms", log.dEndMs) + " in " +
                                     Format("%.2f s", dEffectS) + ", " +
                                     DescribeSlowDown(options.nSlow) + strHolds);
    }
    else
    {
        // The format counts a delay in 16 bits of hundredths.
        PrintField("          ", "the effect's " + Format("%.1f ms", log.dEndMs) + ", " +
                                     DescribeSlowDown(options.nSlow) + strHolds);
        const bool bOne = timing.nHeldAtLongest == 1;
        PrintField("          ",
                   Count(static_cast<size_t>(timing.nHeldAtLongest), "frame shows", "frames show") +
                       " for the format's longest delay, 655.35 s, where " +
                       (bOne ? "it" : "they") +
                       " should show longer; a smaller --slow or a higher --fps "
                       "keeps the timing");
    }
    PrintField("          ", DescribePageColours("the old page", report.oldPage) + ", " +
                                 DescribePageColours("the new page", report.newPage));
    if (report.nBytes > kLargeGifBytes)
        PrintField("          ", "a large GIF: --gif-width or a lower --fps makes a smaller one");
    const std::string strUnseen = DescribeUnseenEffect(
        {timing.frames.size(), schedule.frames.size(), nBlocks, log.dEndMs}, options);
    if (!strUnseen.empty())
        PrintField("          ", strUnseen);
    return true;
}

bool WriteFrames(IWICImagingFactory* pFactory, const HostOptions& options,
                 const FrameSchedule& schedule, const CopyLog& log, const CPageImage& oldPage,
                 const CPageImage& newPage, std::string& strError)
{
    CProgress progress("frames");
    CFrameFiles files(pFactory, options.strFramesDir, newPage.GetWidth(), newPage.GetHeight());
    if (!files.Start(strError))
        return false;
    const bool bWritten =
        ReplayFrames(schedule.frames, log, oldPage, newPage,
                     [&](size_t nFrame, const DWORD* pPixels)
                     {
                         progress.Report(nFrame, schedule.frames.size());
                         return !WasInterrupted() &&
                                files.Add(pPixels, schedule.frames[nFrame].dTimeMs, strError);
                     });
    if (!bWritten || WasInterrupted() || !files.Commit(log.dEndMs, strError))
        return false;
    PrintField("written:  ", Count(files.GetCount(), "PNG frame", "PNG frames") +
                                 " and frames.txt in " + Utf8FromWide(options.strFramesDir));
    return true;
}

void PrintSampling(const FrameSchedule& schedule, int nFramesPerSecond)
{
    PrintLine("frames:   " + std::to_string(schedule.frames.size()) +
              " distinct (the first and the last page included), from " +
              Count(static_cast<size_t>(schedule.nSamples), "sample", "samples") + " at " +
              std::to_string(nFramesPerSecond) + " a second");
}

std::string DescribeClock(double dTickMs)
{
    if (dTickMs <= 0.0)
        return "the system's own clock";
    std::string strText = "steps of " + Format("%g ms", dTickMs);
    if (dTickMs == kWindowsTimerMs)
        strText += ", as Windows' default timer";
    return strText;
}

// How long the module's waits lasted by the clock it read: in steps of the served clock, or in
// milliseconds of the platform's.
std::string DescribeWaitLengths(const CopyLog& log, bool bSteps)
{
    long long llLeast = 0, llMost = 0;
    for (size_t i = 0; i < log.waits.size(); ++i)
    {
        const LoggedWait& wait = log.waits[i];
        const long long llLength = bSteps ? wait.llLastStep - wait.llFirstStep
                                          : static_cast<long long>(static_cast<uint32_t>(
                                                wait.uLastReading - wait.uFirstReading));
        llLeast = i == 0 ? llLength : std::min(llLeast, llLength);
        llMost = i == 0 ? llLength : std::max(llMost, llLength);
    }
    std::string strRange = std::to_string(llLeast);
    if (llMost != llLeast)
        strRange += " to " + std::to_string(llMost);
    if (bSteps)
        return strRange + (llMost == 1 ? " step" : " steps") + " of the clock each";
    return strRange + " ms by the clock each";
}

void PrintWaits(const CopyLog& log, const CBlockTracker& tracker, bool bSteps)
{
    char szLine[256];
    std::string strWaits = "waits:    " + std::to_string(tracker.GetWaitsSeen()) + " seen";
    if (!log.waits.empty())
        strWaits += ", " + DescribeWaitLengths(log, bSteps);
    PrintLine(strWaits);
    if (tracker.GetWaitsSeen() > 0)
        std::snprintf(szLine, sizeof(szLine), "blocks:   %d of %d seen, at most %d new in one wait",
                      tracker.GetSeenCount(), tracker.GetBlockCount(),
                      tracker.GetMostBlocksInOneWait());
    else
        std::snprintf(szLine, sizeof(szLine), "blocks:   %d of %d seen, all after the call",
                      tracker.GetSeenCount(), tracker.GetBlockCount());
    PrintLine(szLine);
    if (tracker.GetVisibleCount() < tracker.GetBlockCount())
    {
        std::snprintf(szLine, sizeof(szLine), "          (%d look the same on both pages)",
                      tracker.GetBlockCount() - tracker.GetVisibleCount());
        PrintLine(szLine);
    }
}

bool ReplaysToDestination(const CopyLog& log, const CPageImage& oldPage, const CPageImage& newPage,
                          const CPageImage& destination)
{
    const std::vector<DWORD> replayed = ReplayWholeLog(log, oldPage, newPage);
    return std::equal(replayed.begin(), replayed.end(), destination.GetBits());
}

int PlayAndRecord(CPluginModule& module, const HostOptions& options, CImaging& imaging,
                  const CPageImage& oldPage, const CPageImage& newPage, std::string& strError)
{
    CPageImage destination;
    if (!destination.CreateCopyOf(oldPage, strError))
        return kExitError;

    const std::string strSettings = CodePageFromWide(options.strSettings, kModuleCodePage);
    TransitionSettings settings = ParseTransitionSettings(strSettings.c_str());
    PrintField("settings: ", Utf8FromWide(options.strSettings) + " (block size " +
                                 std::to_string(settings.nBlockSize) + ", delay " +
                                 std::to_string(settings.nDelay) + " ms)");

    // The module reads the time as it would on Windows; --window plays by that clock too.
    const double dTickMs = options.dTickMs >= 0.0 ? options.dTickMs : DefaultTickMs();
    CModuleInstruments instruments;
    instruments.Install(module, dTickMs);
    PrintField("clock:    ", DescribeClock(dTickMs) +
                                 (instruments.IsClockServed() || dTickMs <= 0.0
                                      ? ""
                                      : " (not served: the module does not import GetTickCount)"));

    if (options.bWindow)
    {
        CPreviewWindow window(module, oldPage, newPage, strSettings, settings.nBlockSize);
        // A person may cut the effect short; what the window showed has been printed.
        return window.Run(strError) ? kExitOk : kExitError;
    }

    const int nFramesPerSecond = EffectiveFramesPerSecond(options);
    // Worked out before the call and after it, so that nothing runs beside the module.
    CBlockTracker tracker(oldPage.GetPixels(), newPage.GetPixels(), newPage.GetWidth(),
                          newPage.GetHeight(), settings.nBlockSize);
    CopyLog log;
    instruments.BeginCall(destination.GetDC(), newPage.GetDC(),
                          static_cast<size_t>(tracker.GetBlockCount()), tracker.GetBlockCount());
    module.DoPageTransition(destination.GetDC(), newPage.GetDC(), newPage.GetWidth(),
                            newPage.GetHeight(), 0, 0, strSettings);
    instruments.EndCall(log);
    GdiFlush();
    // An interrupt cut the effect short: nothing is reported of it, and nothing written.
    if (WasInterrupted())
        return kExitInterrupted;

    PrintLine(Format("call:     %.1f ms", log.dEndMs));
    const FrameSchedule schedule =
        ScheduleFrames(log.copies, log.dEndMs, 1000.0 / nFramesPerSecond);
    PrintSampling(schedule, nFramesPerSecond);
    tracker.Follow(log);
    PrintWaits(log, tracker, dTickMs > 0.0);
    // The frames are the copies replayed; say so when they do not account for the page.
    // The replay goes before the frames are written: the memory is theirs.
    if (!ReplaysToDestination(log, oldPage, newPage, destination))
        PrintLine("          the module drew more than its copies from the new page: the frames "
                  "show only those copies");

    if (!options.strGif.empty() &&
        !WriteGif(options, schedule, log, oldPage, newPage, tracker.GetBlockCount(), strError))
        return kExitError;
    if (!options.strFramesDir.empty() &&
        !WriteFrames(imaging.GetFactory(), options, schedule, log, oldPage, newPage, strError))
        return kExitError;

    size_t nDifferent = CountDifferentPixels(destination, newPage);
    if (nDifferent != 0)
    {
        char szLine[256];
        std::snprintf(szLine, sizeof(szLine),
                      "result:   FAILED: the destination differs from the new page in %u of %u "
                      "pixels",
                      static_cast<unsigned>(nDifferent),
                      static_cast<unsigned>(newPage.GetPixelCount()));
        PrintLine(szLine);
        return kExitMismatch;
    }
    PrintLine("result:   the destination equals the new page");
    return kExitOk;
}

int EditSettings(CPluginModule& module, const HostOptions& options, std::string& strError)
{
    std::string strNewSettings;
    if (!module.GetSettings(CodePageFromWide(options.strEditSettings, kModuleCodePage),
                            strNewSettings, strError))
        return kExitError;
    PrintField("settings: ", Utf8FromWide(options.strEditSettings) + " -> " +
                                 Utf8FromCodePage(strNewSettings, kModuleCodePage));
    return kExitOk;
}

int PrintVersions(const std::wstring& strModule)
{
    CPluginModule module;
    std::string strError, strVersion;
    if (!module.Load(strModule, strError) || !module.GetPluginVersion(strVersion, strError))
    {
        PrintError(strError);
        return kExitError;
    }
    PrintLine("PreviewHost " DISSOLVE_HOST_VERSION);
    PrintLine(Utf8FromWide(strModule) + " " + Utf8FromCodePage(strVersion, kModuleCodePage));
    return kExitOk;
}

int Fail(const std::string& strError)
{
    PrintError(strError);
    return kExitError;
}

int EndInterrupted()
{
    PrintError("interrupted");
    return kExitInterrupted;
}

// Every check of the user's input (options, outputs, pictures, the module) comes before anything
// is written and before the report's first line: bad input gets one line on standard error and
// nothing on standard output.
int RunHost(int argc, wchar_t** argv)
{
    WatchForInterrupt();
    HostOptions options;
    std::string strError;
    if (!ParseHostOptions(argc, argv, options, strError))
        return Fail(strError + " (--help lists the options)");
    if (options.bUsage)
    {
        PrintLine(HostUsage());
        return kExitOk;
    }
    std::wstring strModule = options.strModule.empty() ? DefaultModulePath() : options.strModule;
    if (options.bVersion)
        return PrintVersions(strModule);
    std::vector<RunInput> inputs = {{"the module", strModule}};
    if (options.pages.size() == 2)
    {
        inputs.push_back({"the old page", options.pages[0]});
        inputs.push_back({"the new page", options.pages[1]});
    }
    if (!CheckOutputsSpareInputs(options.strGif, options.strFramesDir, inputs, strError))
        return Fail(strError);
    CImaging imaging;
    CPageImage oldPage, newPage;
    std::string strPages;
    if (!options.bEditSettings &&
        (!imaging.Start(strError) ||
         !PreparePages(options, imaging.GetFactory(), oldPage, newPage, strPages, strError)))
        return Fail(strError);
    if (options.bWindow &&
        !CPreviewWindow::CheckFitsTheScreen(newPage.GetWidth(), newPage.GetHeight(), strError))
        return Fail(strError);
    COutputFolder framesFolder;
    if (!CheckOutputs(options, framesFolder, strError))
        return Fail(strError);
    if (WasInterrupted())
        return EndInterrupted();
    CPluginModule module;
    if (!module.Load(strModule, strError) || !PrintModuleTexts(module, strModule, strError))
        return Fail(strError);
    int nExit = kExitInterrupted;
    if (options.bEditSettings)
        nExit = EditSettings(module, options, strError);
    else if (!WasInterrupted())
    {
        PrintField("pages:    ", strPages);
        nExit = PlayAndRecord(module, options, imaging, oldPage, newPage, strError);
    }
    // However far the run had gone; an output being written when it came has been dropped.
    if (WasInterrupted())
        return EndInterrupted();
    if (nExit == kExitError)
        PrintError(strError);
    return nExit;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // A module that cannot be loaded is reported here, not in a message box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    try
    {
        return RunHost(argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        PrintError("out of memory");
    }
    catch (const std::exception& e)
    {
        PrintError(std::string("internal error: ") + e.what());
    }
    return kExitError;
}
