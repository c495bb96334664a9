// The size negotiation of the informational texts and of the settings call.
#include "plugin/copy_string_to_caller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

const int kBufferBytes = 32;
const unsigned char kFill = 0xFF;

struct CopyCase
{
    const char* pszName;
    const char* pszText;
    int nStatedSize;
    bool bBuffer;   // false: a null buffer, which must never be touched
    int nResult;    // expected result
    int nSizeAfter; // expected stated size after the call
    int cbZeroedTo; // after a copy: bytes from the text's NUL up to this index are 0
};

// name, text, stated size, buffer?, result, size afterwards, zeroed up to
const CopyCase kCopyCases[] = {
    {"exact size", "Dissolve", 8, true, 8, 8, 9},
    {"one short", "Dissolve", 7, true, -1, 8, 0},
    {"zero, no buffer", "Dissolve", 0, false, -1, 8, 0},
    {"negative", "Dissolve", -1, true, -1, 8, 0},
    {"most negative", "Dissolve", INT32_MIN, false, -1, 8, 0},
    {"larger than needed", "Dissolve", 20, true, 8, 20, 20},
    {"version, exact", "1.0.0.1", 7, true, 7, 7, 8},
    {"empty text, size 0", "", 0, true, 0, 0, 1},
    {"empty text, negative", "", -5, true, -1, 0, 0},
    {"high bytes count once", "\251\r\n", 3, true, 3, 3, 4},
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

        int nResult = CopyStringToCaller(c.pszText, pszBuffer, &nSize);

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
            cbWritten = c.cbZeroedTo;
            for (int i = cchText; i < cbWritten; ++i)
                EXPECT_EQ(0, buffer[i]) << c.pszName << ": byte " << i << " not zeroed";
        }
        // Nothing past what the stated size allows, and nothing at all after a refusal.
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

struct SettingsCase
{
    const char* pszName;
    const char* pszText;
    int nStatedSize;
    bool bBuffer;   // false: a null buffer, which must never be touched
    int nResult;    // expected result
    int nSizeAfter; // expected stated size after the call
};

// name, text, stated size, buffer?, result, size afterwards
const SettingsCase kSettingsCases[] = {
    {"exact size", "7,1", 3, true, 3, 3},
    {"larger: the stated size comes back", "20,50", 20, true, 20, 20},
    {"one short", "20,50", 4, true, -1, 5},
    {"zero, no buffer", "7,1", 0, false, -1, 3},
    {"most negative", "300,100", INT32_MIN, false, -1, 7},
};

// The settings call's variant: the stated size is the result, and only the text and its NUL are
// written, whatever the stated size.
TEST(CopySettingsToCallerTest, NegotiatesByTheTable)
{
    for (const SettingsCase& c : kSettingsCases)
    {
        SCOPED_TRACE(c.pszName);
        unsigned char buffer[kBufferBytes];
        std::memset(buffer, kFill, sizeof(buffer));
        int nSize = c.nStatedSize;
        LPSTR pszBuffer = c.bBuffer ? reinterpret_cast<LPSTR>(buffer) : nullptr;

        int nResult = CopySettingsToCaller(c.pszText, pszBuffer, &nSize);

        EXPECT_EQ(c.nResult, nResult)
            << c.pszName << ": expected result " << c.nResult << ", got " << nResult;
        EXPECT_EQ(c.nSizeAfter, nSize)
            << c.pszName << ": expected size " << c.nSizeAfter << ", got " << nSize;
        if (!c.bBuffer)
            continue;
        int cbWritten = 0;
        if (nResult >= 0)
        {
            cbWritten = static_cast<int>(std::strlen(c.pszText)) + 1;
            EXPECT_EQ(0, std::memcmp(buffer, c.pszText, cbWritten))
                << c.pszName << ": expected the text and its NUL at the start";
        }
        for (int i = cbWritten; i < kBufferBytes; ++i)
            EXPECT_EQ(kFill, buffer[i]) << c.pszName << ": byte " << i << " was written";
    }
}

} // namespace
