// The lines of the preview host's report, each from the figures of one step.
#include "host/shell/report.h"

#include "host/common/host_output.h"
#include "host/common/host_text.h"
#include "host/pages/page_limits.h"
#include "host/recorder/module_instruments.h"
#include "host/shell/effect_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

// Past this size the report says how to make a smaller GIF.
const size_t kLargeGifBytes = 64 * 1024 * 1024;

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
           (size.bLimited ? ", as far as a GIF of " + MaxPageSideText() + " a side and " +
                                MaxPagePixelsText() + " pixels goes)"
                          : ")");
}

std::string DescribePageColours(const char* pszPage, const PageColours& colours)
{
    if (colours.bExact)
        return std::string(pszPage) + " in its own " + Count(colours.nColours, "colour", "colours");
    return std::string(pszPage) + " in " + std::to_string(colours.nColours) +
           " colours for its many, dithered";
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

} // namespace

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

void PrintPages(const HostOptions& options, const CPageImage& newPage)
{
    const std::string strSize =
        std::to_string(newPage.GetWidth()) + "x" + std::to_string(newPage.GetHeight());
    if (options.pages.empty())
        PrintField("pages:    ", "built-in, " + strSize);
    else
        PrintField("pages:    ", Utf8FromWide(options.pages[0]) + " -> " +
                                     Utf8FromWide(options.pages[1]) + ", " + strSize);
}

void PrintSettings(const std::wstring& strSettings, const TransitionSettings& settings)
{
    PrintField("settings: ", Utf8FromWide(strSettings) + " (block size " +
                                 std::to_string(settings.nBlockSize) + ", delay " +
                                 std::to_string(settings.nDelay) + " ms)");
}

void PrintClock(double dTickMs, bool bServed)
{
    PrintField("clock:    ", DescribeClock(dTickMs) +
                                 (bServed || dTickMs <= 0.0
                                      ? ""
                                      : " (not served: the module does not import GetTickCount)"));
}

void PrintCall(const CopyLog& log)
{
    PrintLine(Format("call:     %.1f ms", log.dEndMs));
}

void PrintSampling(const FrameSchedule& schedule, int nFramesPerSecond)
{
    PrintLine("frames:   " + std::to_string(schedule.frames.size()) +
              " distinct (the first and the last page included), from " +
              Count(static_cast<size_t>(schedule.nSamples), "sample", "samples") + " at " +
              std::to_string(nFramesPerSecond) + " a second");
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

void PrintCopiesMissDrawing()
{
    PrintLine("          the module drew more than its copies from the new page: the frames "
              "show only those copies");
}

void PrintGif(const HostOptions& options, const GifWritten& gif, const FrameSchedule& schedule,
              const CopyLog& log, const CPageImage& newPage, int nBlocks, double dWrittenS)
{
    const GifTiming& timing = gif.timing;
    const FrameGifReport& report = gif.report;
    PrintField("gif:      ",
               Utf8FromWide(options.strGif) + ": " + Count(report.nFrames, "frame", "frames") +
                   ", " + DescribeGifSize(gif.size, newPage.GetWidth(), newPage.GetHeight()) +
                   ", " + std::to_string(report.nBytes) + " bytes, plays " +
                   Format("%.2f s", timing.llPlaysCs / 100.0) + ", written in " +
                   Format("%.2f s", dWrittenS));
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
}

void PrintFramesWritten(size_t nFrames, const std::wstring& strDir)
{
    PrintField("written:  ", Count(nFrames, "PNG frame", "PNG frames") + " and frames.txt in " +
                                 Utf8FromWide(strDir));
}

void PrintResult(size_t nDifferent, size_t nPixels)
{
    if (nDifferent == 0)
    {
        PrintLine("result:   the destination equals the new page");
        return;
    }
    char szLine[256];
    std::snprintf(szLine, sizeof(szLine),
                  "result:   FAILED: the destination differs from the new page in %u of %u "
                  "pixels",
                  static_cast<unsigned>(nDifferent), static_cast<unsigned>(nPixels));
    PrintLine(szLine);
}

void PrintEditedSettings(const std::wstring& strGiven, const std::string& strReturned)
{
    PrintField("settings: ",
               Utf8FromWide(strGiven) + " -> " + Utf8FromCodePage(strReturned, kModuleCodePage));
}

void PrintVersions(const char* pszHostVersion, const std::wstring& strModule,
                   const std::string& strModuleVersion)
{
    PrintLine(std::string("PreviewHost ") + pszHostVersion);
    PrintLine(Utf8FromWide(strModule) + " " + Utf8FromCodePage(strModuleVersion, kModuleCodePage));
}
