// The preview host's command line.
#pragma once

#include "host/pages/page_limits.h"
#include "include/dissolve_plugin.h"

#include <string>
#include <vector>

// The defaults and limits the checks apply and the help text gives.
const int kDefaultPageWidth = 320;
const int kDefaultPageHeight = 240;
const int kDefaultHoldMs = 1000;
// Samples a second of the GIF's time, unless --fps says otherwise.
const int kSamplesPerGifSecond = 50;
const int kMaxFramesPerSecond = 1000;
const double kMinTickMs = 0.5;
const double kMaxTickMs = 1000.0;

struct HostOptions
{
    std::wstring strModule;                                   // empty: Dissolve.tns beside the host
    std::wstring strSettings = L"" DISSOLVE_DEFAULT_SETTINGS; // passed with the transition call
    int nWidth = kDefaultPageWidth;                           // size of the built-in pages
    int nHeight = kDefaultPageHeight;
    bool bSizeGiven = false;
    int nFramesPerSecond = 0; // samples a second of real time; 0: the default
    int nSlow = 1;            // the GIF plays the effect this many times slower
    // The GIF shows the old page before the effect and the new page after it this long.
    int nHoldMs = kDefaultHoldMs;
    std::wstring strGif;             // the animated GIF to write, or empty
    int nGifWidth = 0;               // 0: the page's own width
    std::wstring strFramesDir;       // where to write the frames as PNG files, or empty
    std::vector<std::wstring> pages; // none (built-in pages) or the old and the new page
    bool bEditSettings = false;      // run the settings dialog instead of a transition
    std::wstring strEditSettings;
    bool bWindow = false; // play in a visible window
    // The module's clock moves in steps of this many ms; 0: the platform's own; -1: the default.
    double dTickMs = -1.0;
    bool bUsage = false;
    bool bVersion = false;
};

// Fills options from the arguments (argv[0] is skipped); on failure strError says what is wrong
// with which argument. "--opt value" and "--opt=value" are the same.
bool ParseHostOptions(int argc, wchar_t** argv, HostOptions& options, std::string& strError);

// The sampling rate the run uses: the one given, or kSamplesPerGifSecond of the GIF's time.
int EffectiveFramesPerSecond(const HostOptions& options);

// The text printed for --help.
std::string HostUsage();
