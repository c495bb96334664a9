// Reading and writing the settings text; built natively and for Windows alike.
#include "settings_text/transition_settings.h"
#include "tests/native/settings_text_size.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

struct ReadCase
{
    const char* pszName;
    std::string text;
    INT nBlockSize;
    INT nDelay;
};

// name, settings text, expected block size, expected delay
const ReadCase kReadCases[] = {
    {"empty", "", 7, 1},
    {"single comma", ",", 7, 1},
    {"only commas", ",,,", 7, 1},
    {"block size only", "20", 20, 1},
    {"both", "20,50", 20, 50},
    {"leading comma", ",20", 20, 1},
    {"empty fields skipped", "8,,20,", 8, 20},
    {"spaces around", " 20, 50 ", 20, 50},
    {"surplus field", "20,50,99", 20, 50},
    {"above ranges", "2,500", 4, 100},
    {"negative", "-5,-5", 4, 0},
    {"no digits", "abc", 4, 1},
    {"no digits twice", "abc,xyz", 4, 0},
    {"blank first field", " ,20", 4, 20},
    {"plus signs", "+15,+20", 15, 20},
    {"space after sign", "- 15", 4, 1},
    {"trailing text", "12px,3ms", 12, 3},
    {"2^32 + 7 wraps", "4294967303,1", 7, 1},
    {"2^32 + 300 wraps", "4294967596,0", 300, 0},
    {"2^31 is negative", "2147483648,0", 4, 0},
    {"-(2^32 - 10) wraps to 10", "-4294967286,-4294967246", 10, 50},
    {"decimal point", "3.9", 4, 1},
    {"hex prefix", "0x10,1e3", 4, 1},
    {"limits", "4,0", 4, 0},
    {"upper limits", "300,100", 300, 100},
    {"all white space kinds", "\t\n\v\f\r 9,\r\n5", 9, 5},
    {"byte 0x85 is no space",
     "\x85"
     "9,5",
     4, 5},
    {"double sign", "+-9,--5", 4, 0},
    {"leading zeros", "007,010", 7, 10},
};

TEST(TransitionSettingsTest, ReadsTextsByTheTable)
{
    for (const ReadCase& c : kReadCases)
    {
        std::string buffer = c.text;
        TransitionSettings settings = ParseTransitionSettings(buffer.c_str());
        EXPECT_EQ(c.nBlockSize, settings.nBlockSize)
            << c.pszName << ": expected block size " << c.nBlockSize << ", got "
            << settings.nBlockSize;
        EXPECT_EQ(c.nDelay, settings.nDelay)
            << c.pszName << ": expected delay " << c.nDelay << ", got " << settings.nDelay;
        EXPECT_EQ(c.text, buffer) << c.pszName << ": the caller's text was changed";
    }
}

TEST(TransitionSettingsTest, NullReadsAsDefaults)
{
    TransitionSettings settings = ParseTransitionSettings(nullptr);
    EXPECT_EQ(7, settings.nBlockSize);
    EXPECT_EQ(1, settings.nDelay);
}

TEST(TransitionSettingsTest, SameBufferReadsTheSameTwice)
{
    char szText[] = "20,50";
    TransitionSettings first = ParseTransitionSettings(szText);
    TransitionSettings second = ParseTransitionSettings(szText);
    EXPECT_EQ(first.nBlockSize, second.nBlockSize);
    EXPECT_EQ(50, second.nDelay) << "the first parse left the text changed";
}

struct WriteCase
{
    INT nBlockSize;
    INT nDelay;
    const char* pszText;
};

// block size, delay, expected text
const WriteCase kWriteCases[] = {
    {7, 1, "7,1"},
    {300, 100, "300,100"},
    {4, 0, "4,0"},
    {1000, 50, "1000,50"},
    {-2147483647 - 1, -2147483647 - 1, "-2147483648,-2147483648"},
    {2147483647, 0, "2147483647,0"},
};

TEST(TransitionSettingsTest, WritesTextsByTheTable)
{
    for (const WriteCase& c : kWriteCases)
    {
        char szOut[kMaxSettingsText + 8];
        std::memset(szOut, 0x7F, sizeof(szOut));
        int cch = FormatTransitionSettings({c.nBlockSize, c.nDelay}, szOut);
        EXPECT_STREQ(c.pszText, szOut) << "values " << c.nBlockSize << "," << c.nDelay;
        EXPECT_EQ(static_cast<int>(std::strlen(c.pszText)), cch)
            << "values " << c.nBlockSize << "," << c.nDelay << ": wrong length returned";
        EXPECT_LE(cch, kMaxSettingsText - 1);
    }
}

// Every pair within the ranges reads back as itself.
TEST(TransitionSettingsTest, RoundTripsEveryValueInRange)
{
    for (INT nBlockSize = kMinBlockSize; nBlockSize <= kMaxBlockSize; ++nBlockSize)
    {
        for (INT nDelay = kMinDelay; nDelay <= kMaxDelay; ++nDelay)
        {
            char szOut[kMaxSettingsText];
            FormatTransitionSettings({nBlockSize, nDelay}, szOut);
            TransitionSettings back = ParseTransitionSettings(szOut);
            ASSERT_EQ(nBlockSize, back.nBlockSize) << "text " << szOut;
            ASSERT_EQ(nDelay, back.nDelay) << "text " << szOut;
        }
    }
}

} // namespace
