// PreviewHost.exe: loads the plug-in as the presentation host does, plays its transition between
// two pages and records it, or opens its settings dialog.
#include "host/block_tracker.h"
#include "host/bmp_file.h"
#include "host/built_in_pages.h"
#include "host/frame_recorder.h"
#include "host/host_options.h"
#include "host/host_output.h"
#include "host/page_image.h"
#include "host/plugin_module.h"
#include "host/preview_window.h"
#include "plugin/transition_settings.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

namespace
{

const int kExitOk = 0;
const int kExitError = 1;
const int kExitMismatch = 2;

std::string DefaultModulePath()
{
    char szPath[MAX_PATH] = {};
    DWORD dwLength = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    std::string strPath(szPath, dwLength);
    size_t nSlash = strPath.find_last_of("\\/");
    return (nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1)) +
           "Dissolve.tns";
}

void PrintField(const char* pszLabel, const std::string& strValue)
{
    PrintLine(std::string(pszLabel) + strValue);
}

// The texts, as a host lists the plug-in.
bool PrintModuleTexts(CPluginModule& module, std::string& strError)
{
    std::string strName, strVersion, strAuthor;
    if (!module.GetPluginName(strName, strError) ||
        !module.GetPluginVersion(strVersion, strError) ||
        !module.GetAuthorInfo(strAuthor, strError))
        return false;
    PrintField("name:     ", strName);
    PrintField("version:  ", strVersion);
    // One output line per author line; the lines are separated by CR LF.
    size_t nStart = 0;
    bool bFirst = true;
    while (nStart <= strAuthor.size())
    {
        size_t nBreak = strAuthor.find("\r\n", nStart);
        std::string strLine = strAuthor.substr(
            nStart, nBreak == std::string::npos ? std::string::npos : nBreak - nStart);
        PrintField(bFirst ? "author:   " : "          ", strLine);
        bFirst = false;
        if (nBreak == std::string::npos)
            break;
        nStart = nBreak + 2;
    }
    PrintField("help:     ", module.ShowHelpForPlugin() ? "true" : "false");
    return true;
}

bool PreparePages(const HostOptions& options, CPageImage& oldPage, CPageImage& newPage,
                  std::string& strError)
{
    if (options.pages.empty())
    {
        if (!oldPage.Create(options.nWidth, options.nHeight, strError) ||
            !newPage.Create(options.nWidth, options.nHeight, strError))
            return false;
        DrawBuiltInPage(1, oldPage);
        DrawBuiltInPage(2, newPage);
        PrintField("pages:    ", "built-in, " + std::to_string(options.nWidth) + "x" +
                                     std::to_string(options.nHeight));
        return true;
    }
    if (!LoadBmpPage(options.pages[0], oldPage, strError) ||
        !LoadBmpPage(options.pages[1], newPage, strError))
        return false;
    if (oldPage.GetWidth() != newPage.GetWidth() || oldPage.GetHeight() != newPage.GetHeight())
    {
        strError = "pages of different sizes: " + options.pages[0] + " is " +
                   std::to_string(oldPage.GetWidth()) + "x" + std::to_string(oldPage.GetHeight()) +
                   ", " + options.pages[1] + " is " + std::to_string(newPage.GetWidth()) + "x" +
                   std::to_string(newPage.GetHeight());
        return false;
    }
    PrintField("pages:    ", options.pages[0] + " -> " + options.pages[1] + ", " +
                                 std::to_string(newPage.GetWidth()) + "x" +
                                 std::to_string(newPage.GetHeight()));
    return true;
}

int PlayAndRecord(CPluginModule& module, const HostOptions& options, std::string& strError)
{
    CPageImage oldPage, newPage, destination;
    if (!PreparePages(options, oldPage, newPage, strError) ||
        !destination.CreateCopyOf(oldPage, strError))
        return kExitError;

    TransitionSettings settings = ParseTransitionSettings(options.strSettings.c_str());
    PrintField("settings: ", options.strSettings + " (block size " +
                                 std::to_string(settings.nBlockSize) + ", delay " +
                                 std::to_string(settings.nDelay) + " ms)");

    if (options.bWindow)
    {
        CPreviewWindow window(module, oldPage, newPage, options.strSettings);
        // A person may cut the effect short; what the window showed has been printed.
        return window.Run(strError) ? kExitOk : kExitError;
    }

    CBlockTracker tracker(oldPage, newPage, settings.nBlockSize);
    CFrameRecorder recorder(destination, tracker);
    if (!recorder.Start(strError))
        return kExitError;
    LARGE_INTEGER liFrequency, liStart, liEnd;
    QueryPerformanceFrequency(&liFrequency);
    QueryPerformanceCounter(&liStart);
    module.DoPageTransition(destination.GetDC(), newPage.GetDC(), newPage.GetWidth(),
                            newPage.GetHeight(), 0, 0, options.strSettings);
    QueryPerformanceCounter(&liEnd);
    recorder.Stop();

    double dMilliseconds = 1000.0 * static_cast<double>(liEnd.QuadPart - liStart.QuadPart) /
                           static_cast<double>(liFrequency.QuadPart);
    char szLine[256];
    std::snprintf(szLine, sizeof(szLine), "call:     %.1f ms", dMilliseconds);
    PrintLine(szLine);

    if (!recorder.WriteFrames(options.strOutDir, strError))
        return kExitError;
    std::snprintf(szLine, sizeof(szLine), "frames:   %u distinct, %u written to %s",
                  static_cast<unsigned>(recorder.GetFramesSeen()),
                  static_cast<unsigned>(recorder.GetFramesKept()), options.strOutDir.c_str());
    PrintLine(szLine);
    std::snprintf(szLine, sizeof(szLine), "waits:    %d seen", recorder.GetWaitsSeen());
    PrintLine(szLine);
    if (recorder.GetWaitsSeen() > 0)
        std::snprintf(szLine, sizeof(szLine), "blocks:   %d of %d seen, at most %d new in one wait",
                      tracker.GetSeenCount(), tracker.GetBlockCount(),
                      recorder.GetMostBlocksInOneWait());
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

    size_t nDifferent = CountDifferentPixels(destination, newPage);
    if (nDifferent != 0)
    {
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
    if (!module.GetSettings(options.strEditSettings, strNewSettings, strError))
        return kExitError;
    PrintField("settings: ", options.strEditSettings + " -> " + strNewSettings);
    return kExitOk;
}

int RunHost(int argc, char** argv)
{
    HostOptions options;
    std::string strError;
    if (!ParseHostOptions(argc, argv, options, strError))
    {
        PrintError(strError + " (--help lists the options)");
        return kExitError;
    }
    if (options.bUsage)
    {
        PrintLine(HostUsage());
        return kExitOk;
    }
    std::string strModule = options.strModule.empty() ? DefaultModulePath() : options.strModule;
    CPluginModule module;
    if (!module.Load(strModule, strError))
    {
        PrintError(strError);
        return kExitError;
    }
    PrintField("module:   ", strModule);
    if (!PrintModuleTexts(module, strError))
    {
        PrintError(strError);
        return kExitError;
    }
    int nExit = options.bEditSettings ? EditSettings(module, options, strError)
                                      : PlayAndRecord(module, options, strError);
    if (nExit == kExitError)
        PrintError(strError);
    return nExit;
}

} // namespace

int main(int argc, char** argv)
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
