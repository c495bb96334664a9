// The preview host's command line.
#pragma once

#include "host/pages/page_limits.h"
#include "include/dissolve_plugin.h"

#include <string>
#include <vector>

struct HostOptions
{
    std::wstring strModule;                                   // empty: Dissolve.tns beside the host
    std::wstring strSettings = L"" DISSOLVE_DEFAULT_SETTINGS; // passed with the transition call
    int nWidth = 320;                                         // size of the built-in pages
    int nHeight = 240;
    bool bSizeGiven = false;
    int nFramesPerSecond = 0;  // samples a second of real time; 0: 50 times the slow-down
    int nSlow = 1;             // the GIF plays the effect this many times slower
    int nHoldMs = 1000;        // the GIF shows the old page before and the new page after this long
    std::wstring strGif;       // the animated GIF to write, or empty
    int nGifWidth = 0;         // 0: the page's own width
    std::wstring strFramesDir; // where to write the frames as PNG files, or empty
    std::vector<std::wstring> pages; // none (built-in pages) or the old and the new page
    bool bEditSettings = false;      // run the settings dialog instead of a transition
    std::wstring strEditSettings;
    bool bWindow = false; // play in a visible window
    // The module's clock moves in steps of this many ms; 0: the platform's own; -1: the default.
    double dTickMs = -1.0;
    bool bUsage = false;
    bool bVersion = false;
};

const int kMaxFramesPerSecond = 1000;
const double kMaxTickMs = 1000.0;

// Fills options from the arguments (argv[0] is skipped); on failure strError says what is wrong
// with which argument. "--opt value" and "--opt=value" are the same.
bool ParseHostOptions(int argc, wchar_t** argv, HostOptions& options, std::string& strError);

// The sampling rate the run uses: the one given, or 50 a second of the GIF's time.
int EffectiveFramesPerSecond(const HostOptions& options);

// The text printed for --help.
const char* HostUsage();
