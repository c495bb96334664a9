// Reading an integer out of an edit box's text, with strtol's saturation held to 32 bits.
#include "framework/integer_rule.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

} // namespace

BOOL ReadDialogInteger(LPCSTR pszText, INT* pnValue)
{
    // A private, NUL-terminated copy of what the box would hand over.
    char szText[kMaxIntegerTextLength + 1];
    int cch = 0;
    while (cch < kMaxIntegerTextLength && pszText[cch] != '\0')
    {
        szText[cch] = pszText[cch];
        ++cch;
    }
    szText[cch] = '\0';

    const char* p = szText;
    while (IsBlank(*p))
        ++p;
    const char chFirst = *p;

    char* pEnd = nullptr;
    long lValue = std::strtol(p, &pEnd, 10);
    // long has 64 bits on some platforms: saturate at the 32-bit limits there as well, so a long
    // run of digits reads as 2147483647 in every build.
    if (lValue > INT32_MAX)
        lValue = INT32_MAX;
    else if (lValue < INT32_MIN)
        lValue = INT32_MIN;

    // strtol gives 0 for "no number" too; only a text that starts with the digit 0 means it.
    if (lValue == 0 && chFirst != '0')
        return FALSE;

    const char* q = pEnd;
    while (IsBlank(*q))
        ++q;
    if (*q != '\0')
        return FALSE;

    *pnValue = static_cast<INT>(lValue);
    return TRUE;
}
