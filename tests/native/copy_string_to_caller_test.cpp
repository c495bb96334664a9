// The size negotiation of the informational texts and of the settings call.
#include "plugin/copy_string_to_caller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

const int kBufferBytes = 32;
const unsigned char kFill = 0xFF;

typedef int (*PFN_COPY)(LPCSTR pszText, LPSTR pszBuffer, int* pnSize);

struct CopyCase
{
    const char* pszName;
    PFN_COPY pfnCopy; // the informational texts' form or the settings call's
    const char* pszText;
    int nStatedSize;
    bool bBuffer;    // false: a null buffer, which must never be touched
    int nResult;     // expected result
    int nSizeAfter;  // expected stated size after the call
    int cbWrittenTo; // after a copy: bytes from the text's NUL up to this index are 0
};

const PFN_COPY kText = CopyStringToCaller;
// Only the text and its NUL, and the stated size as the result.
const PFN_COPY kSettings = CopySettingsToCaller;

// name, form, text, stated size, buffer?, result, size afterwards, written up to
const CopyCase kCopyCases[] = {
    {"exact size", kText, "Dissolve", 8, true, 8, 8, 9},
    {"one short", kText, "Dissolve", 7, true, -1, 8, 0},
    {"zero, no buffer", kText, "Dissolve", 0, false, -1, 8, 0},
    {"negative", kText, "Dissolve", -1, true, -1, 8, 0},
    {"most negative", kText, "Dissolve", INT32_MIN, false, -1, 8, 0},
    {"larger than needed", kText, "Dissolve", 20, true, 8, 20, 20},
    {"version, exact", kText, "1.0.0.1", 7, true, 7, 7, 8},
    {"empty text, size 0", kText, "", 0, true, 0, 0, 1},
    {"empty text, negative", kText, "", -5, true, -1, 0, 0},
    {"high bytes count once", kText, "\251\r\n", 3, true, 3, 3, 4},
    {"settings, exact size", kSettings, "7,1", 3, true, 3, 3, 4},
    {"settings, larger: the stated size comes back", kSettings, "20,50", 20, true, 20, 20, 6},
    {"settings, one short", kSettings, "20,50", 4, true, -1, 5, 0},
    {"settings, zero, no buffer", kSettings, "7,1", 0, false, -1, 3, 0},
    {"settings, most negative", kSettings, "300,100", INT32_MIN, false, -1, 7, 0},
};

TEST(CopyStringToCallerTest, NegotiatesByTheTable)
{
    for (const CopyCase& c : kCopyCases)
    {
        SCOPED_TRACE(c.pszName);
        unsigned char buffer[kBufferBytes];
        std::memset(buffer, kFill, sizeof(buffer));
        int nSize = c.nStatedSize;
        LPSTR pszBuffer = c.bBuffer ? reinterpret_cast<LPSTR>(buffer) : nullptr;

        int nResult = c.pfnCopy(c.pszText, pszBuffer, &nSize);

        EXPECT_EQ(c.nResult, nResult)
            << c.pszName << ": expected result " << c.nResult << ", got " << nResult;
        EXPECT_EQ(c.nSizeAfter, nSize)
            << c.pszName << ": expected size " << c.nSizeAfter << ", got " << nSize;
        if (!c.bBuffer)
            continue;

        int cchText = static_cast<int>(std::strlen(c.pszText));
        int cbWritten = 0;
        if (nResult >= 0)
        {
            EXPECT_EQ(0, std::memcmp(buffer, c.pszText, cchText + 1))
                << c.pszName << ": expected the text and its NUL at the start";
            cbWritten = c.cbWrittenTo;
            for (int i = cchText; i < cbWritten; ++i)
                EXPECT_EQ(0, buffer[i]) << c.pszName << ": byte " << i << " not zeroed";
        }
        // Nothing past what the form writes, and nothing at all after a refusal.
        for (int i = cbWritten; i < kBufferBytes; ++i)
            EXPECT_EQ(kFill, buffer[i]) << c.pszName << ": byte " << i << " was written";
    }
}

TEST(CopyStringToCallerTest, RepeatedCallsGiveTheSameBytes)
{
    char first[16];
    char second[16];
    std::memset(first, 'x', sizeof(first));
    std::memset(second, 'x', sizeof(second));
    int nFirst = 10;
    int nSecond = 10;
    EXPECT_EQ(8, CopyStringToCaller("Dissolve", first, &nFirst));
    EXPECT_EQ(8, CopyStringToCaller("Dissolve", second, &nSecond));
    EXPECT_EQ(0, std::memcmp(first, second, sizeof(first)));
    EXPECT_EQ(nFirst, nSecond);
}

} // namespace
