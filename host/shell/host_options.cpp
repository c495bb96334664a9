// Reading the preview host's command line.
#include "host/shell/host_options.h"

#include "host/common/host_text.h"
#include "host/recorder/tick_model.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <initializer_list>

namespace
{

// "WxH" with both sides from 1 to kMaxPageSide.
bool ParseSize(const std::wstring& strText, int& nWidth, int& nHeight)
{
    const wchar_t* pszText = strText.c_str();
    wchar_t* pEnd = nullptr;
    long lWidth = std::wcstol(pszText, &pEnd, 10);
    if (pEnd == pszText || (*pEnd != L'x' && *pEnd != L'X'))
        return false;
    const wchar_t* pszHeight = pEnd + 1;
    long lHeight = std::wcstol(pszHeight, &pEnd, 10);
    if (pEnd == pszHeight || *pEnd != L'\0')
        return false;
    if (lWidth < 1 || lWidth > kMaxPageSide || lHeight < 1 || lHeight > kMaxPageSide)
        return false;
    if (static_cast<long long>(lWidth) * lHeight > kMaxPagePixels)
        return false;
    nWidth = static_cast<int>(lWidth);
    nHeight = static_cast<int>(lHeight);
    return true;
}

bool ParseInteger(const std::wstring& strText, int nMin, int nMax, int& nValue)
{
    const wchar_t* pszText = strText.c_str();
    wchar_t* pEnd = nullptr;
    long lValue = std::wcstol(pszText, &pEnd, 10);
    if (pEnd == pszText || *pEnd != L'\0' || lValue < nMin || lValue > nMax)
        return false;
    nValue = static_cast<int>(lValue);
    return true;
}

struct IntegerOption
{
    const wchar_t* pszName;
    int nMin;
    int nMax;
    int HostOptions::*pnValue;
};

const IntegerOption kIntegerOptions[] = {
    {L"--fps", 1, kMaxFramesPerSecond, &HostOptions::nFramesPerSecond},
    {L"--slow", 1, 1000, &HostOptions::nSlow},
    {L"--hold", 0, 10000, &HostOptions::nHoldMs},
    {L"--gif-width", 16, kMaxPageSide, &HostOptions::nGifWidth},
};

struct TextOption
{
    const wchar_t* pszName;
    std::wstring HostOptions::*pstrValue;
};

const TextOption kTextOptions[] = {
    {L"--settings", &HostOptions::strSettings},
    {L"--module", &HostOptions::strModule},
    {L"--gif", &HostOptions::strGif},
    {L"--frames", &HostOptions::strFramesDir},
    {L"--edit-settings", &HostOptions::strEditSettings},
};

// Milliseconds in decimal, whole or with a fraction: 0, or kMinTickMs to kMaxTickMs. The conversion
// alone would also take "0x10" (16), "1e3", leading blanks and a sign.
bool ParseTick(const std::wstring& strText, double& dTickMs)
{
    size_t nAt = 0;
    while (nAt < strText.size() && std::iswdigit(strText[nAt]))
        ++nAt;
    if (nAt == 0)
        return false;
    if (nAt < strText.size() && strText[nAt] == L'.')
    {
        const size_t nFraction = ++nAt;
        while (nAt < strText.size() && std::iswdigit(strText[nAt]))
            ++nAt;
        if (nAt == nFraction)
            return false;
    }
    if (nAt != strText.size())
        return false;
    const double dValue = std::wcstod(strText.c_str(), nullptr);
    if (!(dValue == 0.0 || (dValue >= kMinTickMs && dValue <= kMaxTickMs)))
        return false;
    dTickMs = dValue;
    return true;
}

// "0.5", "1000".
std::string Decimal(double dValue)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%g", dValue);
    return szText;
}

bool TakesValue(const std::wstring& strName)
{
    if (strName == L"--size" || strName == L"--tick")
        return true;
    for (const IntegerOption& option : kIntegerOptions)
    {
        if (strName == option.pszName)
            return true;
    }
    for (const TextOption& option : kTextOptions)
    {
        if (strName == option.pszName)
            return true;
    }
    return false;
}

bool ApplyValue(const std::wstring& strName, const std::wstring& strValue, HostOptions& options,
                std::string& strError)
{
    const std::string strShown = Utf8FromWide(strName + L" " + strValue);
    if (strName == L"--size")
    {
        if (!ParseSize(strValue, options.nWidth, options.nHeight))
        {
            strError = strShown + ": expected WxH, each side 1 to " + MaxPageSideText() +
                       ", at most " + MaxPagePixelsText() + " pixels";
            return false;
        }
        options.bSizeGiven = true;
        return true;
    }
    if (strName == L"--tick")
    {
        if (ParseTick(strValue, options.dTickMs))
            return true;
        strError = strShown + ": expected milliseconds in decimal, 0 (the system's own clock) or " +
                   Decimal(kMinTickMs) + " to " + Decimal(kMaxTickMs);
        return false;
    }
    for (const IntegerOption& option : kIntegerOptions)
    {
        if (strName != option.pszName)
            continue;
        if (!ParseInteger(strValue, option.nMin, option.nMax, options.*option.pnValue))
        {
            strError = strShown + ": expected a whole number from " + std::to_string(option.nMin) +
                       " to " + std::to_string(option.nMax);
            return false;
        }
        return true;
    }
    for (const TextOption& option : kTextOptions)
    {
        if (strName != option.pszName)
            continue;
        if (strValue.empty() && strName != L"--settings" && strName != L"--edit-settings")
        {
            strError = Utf8FromWide(strName) + " needs a value";
            return false;
        }
        options.*option.pstrValue = strValue;
        if (strName == L"--edit-settings")
            options.bEditSettings = true;
        return true;
    }
    return false;
}

// The system takes either separator; messages show one, the system's own.
void UseBackslashes(std::wstring& strPath)
{
    for (wchar_t& ch : strPath)
    {
        if (ch == L'/')
            ch = L'\\';
    }
}

} // namespace

bool ParseHostOptions(int argc, wchar_t** argv, HostOptions& options, std::string& strError)
{
    for (int i = 1; i < argc; ++i)
    {
        std::wstring strArg = argv[i];
        if (strArg.size() < 2 || strArg[0] != L'-')
        {
            options.pages.push_back(strArg);
            continue;
        }
        std::wstring strName = strArg;
        std::wstring strValue;
        bool bInlineValue = false;
        size_t nEquals = strArg.find(L'=');
        if (strArg.compare(0, 2, L"--") == 0 && nEquals != std::wstring::npos)
        {
            strName = strArg.substr(0, nEquals);
            strValue = strArg.substr(nEquals + 1);
            bInlineValue = true;
        }
        if (TakesValue(strName))
        {
            if (!bInlineValue)
            {
                if (i + 1 >= argc)
                {
                    strError = Utf8FromWide(strName) + " needs a value";
                    return false;
                }
                strValue = argv[++i];
            }
            if (!ApplyValue(strName, strValue, options, strError))
                return false;
            continue;
        }
        if (bInlineValue)
        {
            strError = Utf8FromWide(strName) + " takes no value";
            return false;
        }
        if (strName == L"--window")
            options.bWindow = true;
        else if (strName == L"--help" || strName == L"-h")
            options.bUsage = true;
        else if (strName == L"--version")
            options.bVersion = true;
        else
        {
            strError = "unknown option " + Utf8FromWide(strArg);
            return false;
        }
    }
    for (std::wstring* pstrPath : {&options.strModule, &options.strGif, &options.strFramesDir})
        UseBackslashes(*pstrPath);
    for (std::wstring& strPage : options.pages)
        UseBackslashes(strPage);
    if (options.bUsage || options.bVersion)
        return true;
    if (!options.pages.empty() && options.pages.size() != 2)
    {
        strError = "expected two pictures (the old page and the new one), got " +
                   std::to_string(options.pages.size());
        return false;
    }
    if (!options.pages.empty() && options.bSizeGiven)
    {
        strError = "--size applies to the built-in pages only; pictures keep their own size";
        return false;
    }
    if (options.bWindow && (!options.strGif.empty() || !options.strFramesDir.empty()))
    {
        strError = "--window plays on the screen; --gif and --frames record without a window";
        return false;
    }
    return true;
}

int EffectiveFramesPerSecond(const HostOptions& options)
{
    if (options.nFramesPerSecond > 0)
        return options.nFramesPerSecond;
    int nFps = kSamplesPerGifSecond * options.nSlow;
    return nFps < kMaxFramesPerSecond ? nFps : kMaxFramesPerSecond;
}

std::string HostUsage()
{
    const std::string strMostFps = std::to_string(kMaxFramesPerSecond);
    return "usage: PreviewHost [options] [OLD NEW]\n"
           "  Loads the plug-in as the presentation host does, prints its texts and plays its\n"
           "  transition from the old page to the new one: two built-in pages, or two pictures\n"
           "  of one size (PNG, JPEG, BMP, GIF (its first frame) or TIFF). Options take their\n"
           "  value as --opt VALUE or --opt=VALUE.\n"
           "\n"
           "  --settings TEXT       the settings text passed to the transition "
           "(default " DISSOLVE_DEFAULT_SETTINGS ":\n"
           "                        block size, delay in ms)\n"
           "  --module FILE         the plug-in to load (default: Dissolve.tns beside the host)\n"
           "  --size WxH            size of the built-in pages (default " +
           std::to_string(kDefaultPageWidth) + "x" + std::to_string(kDefaultPageHeight) +
           ")\n"
           "  --gif FILE            write the effect as an animated GIF, at its real speed\n"
           "  --slow N              the GIF plays the effect N times slower (default 1)\n"
           "  --hold MS             the GIF shows the old page before and the new page after\n"
           "                        the effect for MS ms each (default " +
           std::to_string(kDefaultHoldMs) +
           ")\n"
           "  --gif-width W         scale the GIF to W pixels wide (default: the page's width)\n"
           "  --frames DIR          write the frames as DIR/frame_NNNN.png with their times in\n"
           "                        DIR/frames.txt\n"
           "  --fps N               look at the page N times a second of real time (1 to " +
           strMostFps +
           ";\n"
           "                        default " +
           std::to_string(kSamplesPerGifSecond) + " times the slow-down, at most " + strMostFps +
           ")\n"
           "  --tick MS             the plug-in's clock moves in steps of MS ms (in decimal, " +
           Decimal(kMinTickMs) +
           "\n"
           "                        to " +
           Decimal(kMaxTickMs) +
           "), as a system timer of that period moves it\n"
           "                        (default " +
           Decimal(kWindowsTimerMs) +
           ", Windows' own, under wine; 0: the\n"
           "                        system's own clock)\n"
           "  --window              play in a window instead of recording\n"
           "  --edit-settings TEXT  open the plug-in's settings dialog and print the new text\n"
           "  --version             print the host's and the plug-in's versions\n"
           "  --help                print this text\n"
           "\n"
           "  Keys of the window: a click or Space during the effect cuts it short, Enter plays\n"
           "  it again, Esc or the close box ends.\n"
           "\n"
           "  Exit codes: 0 done; 1 bad input or a failed write (one line on standard error\n"
           "  naming the problem); 2 the page did not show the new page at the end; 130\n"
           "  interrupted by Ctrl-C or Ctrl-Break, which cut the effect short.";
}
