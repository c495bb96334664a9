// The preview host's command line.
#pragma once

#include <string>
#include <vector>

struct HostOptions
{
    std::string strModule;           // empty: Dissolve.tns beside the host
    std::string strSettings = "7,1"; // passed with the transition call
    int nWidth = 320;                // size of the built-in pages
    int nHeight = 240;
    bool bSizeGiven = false;
    std::string strOutDir = "dissolve-preview";
    std::vector<std::string> pages; // none (built-in pages) or the old and the new page
    bool bEditSettings = false;     // run the settings dialog instead of a transition
    std::string strEditSettings;
    bool bWindow = false; // play in a visible window
    bool bUsage = false;
};

const int kMaxPageSide = 8192;
const long long kMaxPagePixels = 16LL * 1024 * 1024;

// Fills options from argv; on failure strError says what is wrong with which argument.
bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& strError);

// The text printed for --help.
const char* HostUsage();
