// The validation texts of the data exchange, and the range prompt with its bounds filled in.
#include "framework/validation_prompts.h"

const char kPromptNotAnInteger[] = "Please enter an integer.";
const char kPromptIntegerRange[] = "Please enter an integer between %1 and %2.";

void FormatRangePrompt(LONG nMin, LONG nMax, LPSTR pszOut)
{
    // The platform's long is 32 bits; the stand-in's formatter takes the machine's long.
    char szMin[16];
    char szMax[16];
    wsprintfA(szMin, "%ld", static_cast<long>(nMin));
    wsprintfA(szMax, "%ld", static_cast<long>(nMax));

    char* pOut = pszOut;
    for (const char* p = kPromptIntegerRange; *p != '\0'; ++p)
    {
        const char* pszInsert = nullptr;
        if (p[0] == '%' && p[1] == '1')
            pszInsert = szMin;
        else if (p[0] == '%' && p[1] == '2')
            pszInsert = szMax;
        if (pszInsert == nullptr)
        {
            *pOut++ = *p;
            continue;
        }
        while (*pszInsert != '\0')
            *pOut++ = *pszInsert++;
        ++p;
    }
    *pOut = '\0';
}
