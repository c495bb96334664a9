// Reading and writing the settings text: fields cut on commas, numbers read by the atoi rules.
#include "settings_text/transition_settings.h"

namespace
{

bool IsSpace(char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Reads a number at the start of a field. A comma or the NUL is neither white space, sign nor
// digit, so the scan stops at the field's end without the field being cut out first.
INT ConvertField(const char* p)
{
    while (IsSpace(*p))
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
    {
        bNegative = (*p == '-');
        ++p;
    }
    // Unsigned arithmetic: overflow wraps modulo 2^32, as the run-time's conversion does.
    UINT uValue = 0;
    while (IsDigit(*p))
    {
        uValue = uValue * 10u + static_cast<UINT>(*p - '0');
        ++p;
    }
    if (bNegative)
        uValue = 0u - uValue;
    return static_cast<INT>(uValue);
}

INT Clamp(INT nValue, INT nLow, INT nHigh)
{
    if (nValue < nLow)
        return nLow;
    if (nValue > nHigh)
        return nHigh;
    return nValue;
}

} // namespace

TransitionSettings ParseTransitionSettings(const char* pszSettings)
{
    TransitionSettings settings = {kDefaultBlockSize, kDefaultDelay};
    const char* p = pszSettings != nullptr ? pszSettings : "";

    // Empty fields do not exist: runs of commas separate nothing.
    for (int nField = 0; nField < 2; ++nField)
    {
        while (*p == ',')
            ++p;
        if (*p == '\0')
            break;
        INT nValue = ConvertField(p);
        if (nField == 0)
            settings.nBlockSize = nValue;
        else
            settings.nDelay = nValue;
        while (*p != ',' && *p != '\0')
            ++p;
    }

    settings.nBlockSize = Clamp(settings.nBlockSize, kMinBlockSize, kMaxBlockSize);
    settings.nDelay = Clamp(settings.nDelay, kMinDelay, kMaxDelay);
    return settings;
}

int FormatTransitionSettings(TransitionSettings settings, LPSTR pszOut)
{
    return wsprintfA(pszOut, "%d,%d", settings.nBlockSize, settings.nDelay);
}
