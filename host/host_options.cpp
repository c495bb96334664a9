// Reading the preview host's command line.
#include "host/host_options.h"

#include <cstdlib>
#include <cstring>

namespace
{

// "WxH" with both sides from 1 to kMaxPageSide.
bool ParseSize(const char* pszText, int& nWidth, int& nHeight)
{
    char* pEnd = nullptr;
    long lWidth = std::strtol(pszText, &pEnd, 10);
    if (pEnd == pszText || (*pEnd != 'x' && *pEnd != 'X'))
        return false;
    const char* pszHeight = pEnd + 1;
    long lHeight = std::strtol(pszHeight, &pEnd, 10);
    if (pEnd == pszHeight || *pEnd != '\0')
        return false;
    if (lWidth < 1 || lWidth > kMaxPageSide || lHeight < 1 || lHeight > kMaxPageSide)
        return false;
    if (static_cast<long long>(lWidth) * lHeight > kMaxPagePixels)
        return false;
    nWidth = static_cast<int>(lWidth);
    nHeight = static_cast<int>(lHeight);
    return true;
}

} // namespace

bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& strError)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string strArg = argv[i];
        bool bTakesValue = strArg == "--settings" || strArg == "--size" || strArg == "--out" ||
                           strArg == "--module" || strArg == "--edit-settings";
        if (bTakesValue && i + 1 >= argc)
        {
            strError = strArg + " needs a value";
            return false;
        }
        if (strArg == "--settings")
            options.strSettings = argv[++i];
        else if (strArg == "--size")
        {
            const char* pszValue = argv[++i];
            if (!ParseSize(pszValue, options.nWidth, options.nHeight))
            {
                strError = std::string("--size ") + pszValue +
                           ": expected WxH, each side 1 to 8192, at most 16M pixels";
                return false;
            }
            options.bSizeGiven = true;
        }
        else if (strArg == "--out")
            options.strOutDir = argv[++i];
        else if (strArg == "--module")
            options.strModule = argv[++i];
        else if (strArg == "--edit-settings")
        {
            options.bEditSettings = true;
            options.strEditSettings = argv[++i];
        }
        else if (strArg == "--window")
            options.bWindow = true;
        else if (strArg == "--help" || strArg == "-h")
            options.bUsage = true;
        else if (strArg.size() > 1 && strArg[0] == '-')
        {
            strError = "unknown option " + strArg;
            return false;
        }
        else
            options.pages.push_back(strArg);
    }
    if (!options.pages.empty() && options.pages.size() != 2)
    {
        strError = "expected two BMP files (the old page and the new one), got " +
                   std::to_string(options.pages.size());
        return false;
    }
    if (!options.pages.empty() && options.bSizeGiven)
    {
        strError = "--size applies to the built-in pages only; BMP pages keep their own size";
        return false;
    }
    return true;
}

const char* HostUsage()
{
    return "usage: PreviewHost [options] [OLD.bmp NEW.bmp]\n"
           "  Loads the plug-in, prints its texts and plays its transition from the old page to\n"
           "  the new one (two built-in pages unless two 24- or 32-bit BMP files are given).\n"
           "  --module FILE         the plug-in to load (default: Dissolve.tns beside the host)\n"
           "  --settings TEXT       the settings text passed to the transition (default 7,1)\n"
           "  --size WxH            size of the built-in pages (default 320x240)\n"
           "  --out DIR             where the frames are written (default dissolve-preview)\n"
           "  --window              play in a window; a click or the space bar cuts it short\n"
           "  --edit-settings TEXT  open the plug-in's settings dialog and print the new text";
}
