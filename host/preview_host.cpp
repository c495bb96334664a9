// PreviewHost.exe: loads the plug-in as the presentation host does, plays its transition between
// two pages and records it as an animated GIF or PNG frames, or opens its settings dialog.
#include "host/common/host_output.h"
#include "host/common/host_text.h"
#include "host/frames/frame_outputs.h"
#include "host/frames/frame_pages.h"
#include "host/frames/frame_schedule.h"
#include "host/loader/plugin_module.h"
#include "host/pages/built_in_pages.h"
#include "host/pages/page_image.h"
#include "host/pictures/imaging.h"
#include "host/pictures/page_files.h"
#include "host/recorder/block_tracker.h"
#include "host/recorder/module_instruments.h"
#include "host/shell/console_interrupt.h"
#include "host/shell/host_options.h"
#include "host/shell/overwrite_guard.h"
#include "host/shell/report.h"
#include "host/shell/write_progress.h"
#include "host/window/preview_window.h"
#include "settings_text/transition_settings.h"

#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#ifndef DISSOLVE_HOST_VERSION
// A build may define this itself, but it must be a string literal, because PrintVersions joins it
// to the text before it at compile time.
#define DISSOLVE_HOST_VERSION "unknown"
#endif

namespace
{

const int kExitOk = 0;
const int kExitError = 1;
const int kExitMismatch = 2;
// 128 + SIGINT, as a shell reports a program that Ctrl-C ended.
const int kExitInterrupted = 130;

// Looks beside the program rather than in the current directory: C:\a\PreviewHost.exe gives
// C:\a\Dissolve.tns. If the program's path cannot be read, the length is 0, no slash is found, and
// the bare file name is returned.
std::wstring DefaultModulePath()
{
    WCHAR szPath[MAX_PATH] = {};
    DWORD dwLength = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring strPath(szPath, dwLength);
    size_t nSlash = strPath.find_last_of(L"\\/");
    return (nSlash == std::wstring::npos ? std::wstring() : strPath.substr(0, nSlash + 1)) +
           L"Dissolve.tns";
}

// The pages, read and checked before the report starts.
bool PreparePages(const HostOptions& options, IWICImagingFactory* pFactory, CPageImage& oldPage,
                  CPageImage& newPage, std::string& strError)
{
    if (options.pages.empty())
    {
        if (!oldPage.Create(options.nWidth, options.nHeight, strError) ||
            !newPage.Create(options.nWidth, options.nHeight, strError))
            return false;
        DrawBuiltInPage(1, oldPage);
        DrawBuiltInPage(2, newPage);
        return true;
    }
    return LoadPagePair(pFactory, options.pages[0], options.pages[1], oldPage, newPage, strError);
}

bool WriteGif(const HostOptions& options, const FrameSchedule& schedule, const CopyLog& log,
              const CPageImage& oldPage, const CPageImage& newPage, int nBlocks,
              std::string& strError)
{
    CWriteProgress progress("GIF");
    GifWritten gif;
    if (!WriteGifFile(
            options.strGif, {schedule.frames, log, oldPage, newPage},
            {options.nSlow, options.nHoldMs, options.nGifWidth}, WasInterrupted,
            [&](size_t nDone, size_t nCount) { progress.Report(nDone, nCount); }, gif, strError))
        return false;
    PrintGif(options, gif, schedule, log, newPage, nBlocks, progress.ElapsedS());
    return true;
}

bool WriteFrames(IWICImagingFactory* pFactory, const HostOptions& options,
                 const FrameSchedule& schedule, const CopyLog& log, const CPageImage& oldPage,
                 const CPageImage& newPage, std::string& strError)
{
    CWriteProgress progress("frames");
    size_t nWritten = 0;
    if (!WriteFrameFiles(
            pFactory, options.strFramesDir, {schedule.frames, log, oldPage, newPage},
            WasInterrupted, [&](size_t nDone, size_t nCount) { progress.Report(nDone, nCount); },
            nWritten, strError))
        return false;
    PrintFramesWritten(nWritten, options.strFramesDir);
    return true;
}

int PlayAndRecord(CPluginModule& module, const HostOptions& options, CImaging& imaging,
                  const CPageImage& oldPage, const CPageImage& newPage, std::string& strError)
{
    CPageImage destination;
    if (!destination.CreateCopyOf(oldPage, strError))
        return kExitError;

    const std::string strSettings = CodePageFromWide(options.strSettings, kModuleCodePage);
    TransitionSettings settings = ParseTransitionSettings(strSettings.c_str());
    PrintSettings(options.strSettings, settings);

    // The module reads the time as it would on Windows; --window plays by that clock too.
    const double dTickMs = options.dTickMs >= 0.0 ? options.dTickMs : DefaultTickMs();
    CModuleInstruments instruments;
    instruments.Install(module, dTickMs);
    PrintClock(dTickMs, instruments.IsClockServed());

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

    PrintCall(log);
    const FrameSchedule schedule =
        ScheduleFrames(log.copies, log.dEndMs, 1000.0 / nFramesPerSecond);
    PrintSampling(schedule, nFramesPerSecond);
    tracker.Follow(log);
    PrintWaits(log, tracker, dTickMs > 0.0);
    // The frames are the copies replayed; say so when they do not account for the page.
    // The replay goes before the frames are written: the memory is theirs.
    if (!ReplaysToDestination(log, oldPage, newPage, destination))
        PrintCopiesMissDrawing();

    if (!options.strGif.empty() &&
        !WriteGif(options, schedule, log, oldPage, newPage, tracker.GetBlockCount(), strError))
        return kExitError;
    if (!options.strFramesDir.empty() &&
        !WriteFrames(imaging.GetFactory(), options, schedule, log, oldPage, newPage, strError))
        return kExitError;

    const size_t nDifferent = CountDifferentPixels(destination, newPage);
    PrintResult(nDifferent, newPage.GetPixelCount());
    return nDifferent == 0 ? kExitOk : kExitMismatch;
}

int EditSettings(CPluginModule& module, const HostOptions& options, std::string& strError)
{
    std::string strNewSettings;
    if (!module.GetSettings(CodePageFromWide(options.strEditSettings, kModuleCodePage),
                            strNewSettings, strError))
        return kExitError;
    PrintEditedSettings(options.strEditSettings, strNewSettings);
    return kExitOk;
}

int ShowVersions(const std::wstring& strModule)
{
    CPluginModule module;
    std::string strError, strVersion;
    if (!module.Load(strModule, strError) || !module.GetPluginVersion(strVersion, strError))
    {
        PrintError(strError);
        return kExitError;
    }
    PrintVersions(DISSOLVE_HOST_VERSION, strModule, strVersion);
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
        return ShowVersions(strModule);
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
    if (!options.bEditSettings &&
        (!imaging.Start(strError) ||
         !PreparePages(options, imaging.GetFactory(), oldPage, newPage, strError)))
        return Fail(strError);
    if (options.bWindow &&
        !CPreviewWindow::CheckFitsTheScreen(newPage.GetWidth(), newPage.GetHeight(), strError))
        return Fail(strError);
    // Makes and drops the GIF's temporary file and may make the frames folder, so it comes after
    // every check that writes nothing; a wrong path then costs no waiting.
    COutputFolder framesFolder;
    if (!CheckFrameOutputs(options.strGif, options.strFramesDir, framesFolder, strError))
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
        PrintPages(options, newPage);
        nExit = PlayAndRecord(module, options, imaging, oldPage, newPage, strError);
    }
    // However far the run had gone; an output being written when it came has been dropped.
    if (WasInterrupted())
        return EndInterrupted();
    return nExit == kExitError ? Fail(strError) : nExit;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // A module that cannot be loaded is reported here, not in a message box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // RunHost's objects are destroyed before a handler runs, so the module is released by the time
    // the message is printed. Both handlers go on to the error exit below.
    try
    {
        return RunHost(argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        // This handler has to stand before the one for std::exception, the base class of
        // bad_alloc, which would otherwise take it. The message is a fixed text, with no string to
        // assemble when memory is short.
        PrintError("out of memory");
    }
    catch (const std::exception& e)
    {
        PrintError(std::string("internal error: ") + e.what());
    }
    return kExitError;
}
