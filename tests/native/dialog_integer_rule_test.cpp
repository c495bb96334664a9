// The integer rule and the range prompt of the dialog's data exchange; built natively and for
// Windows alike, so both sizes of long are covered.
#include "framework/integer_rule.h"
#include "framework/validation_prompts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct IntegerCase
{
    const char* pszName;
    std::string text;
    BOOL bInteger;
    INT nValue; // when bInteger
};

const INT kUntouched = 12345;

// name, box text, is an integer, its value
const IntegerCase kIntegerCases[] = {
    {"empty", "", FALSE, 0},
    {"blanks", "   \t ", FALSE, 0},
    {"lone minus", "-", FALSE, 0},
    {"lone plus", "+", FALSE, 0},
    {"minus zero", "-0", FALSE, 0},
    {"plus zero", "+0", FALSE, 0},
    {"zero", "0", TRUE, 0},
    {"zeros", "000", TRUE, 0},
    {"leading zeros", "007", TRUE, 7},
    {"plus sign", "+15", TRUE, 15},
    {"negative", "-1", TRUE, -1},
    {"unit after", "12px", FALSE, 0},
    {"thousands separator", "1,000", FALSE, 0},
    {"hex prefix", "0x10", FALSE, 0},
    {"exponent", "1e3", FALSE, 0},
    {"decimal point", "3.5", FALSE, 0},
    {"spaces and tabs around", " \t 42\t  ", TRUE, 42},
    {"blank inside", "4 2", FALSE, 0},
    {"blank after sign", "- 5", FALSE, 0},
    {"twelve digits", "123456789012", TRUE, 2147483647},
    {"twelve digits negative", "-123456789012", TRUE, -2147483647 - 1},
    {"32-bit maximum", "2147483647", TRUE, 2147483647},
    {"one above the maximum", "2147483648", TRUE, 2147483647},
    {"32-bit minimum", "-2147483648", TRUE, -2147483647 - 1},
    {"one below the minimum", "-2147483649", TRUE, -2147483647 - 1},
    {"7, 40 spaces, a letter", "7" + std::string(40, ' ') + "x", TRUE, 7},
    {"7, 29 spaces, a letter at 31", "7" + std::string(29, ' ') + "x", FALSE, 0},
    {"7, 30 spaces, a letter at 32", "7" + std::string(30, ' ') + "x", TRUE, 7},
    {"31 digits", std::string(31, '9'), TRUE, 2147483647},
    {"32nd character cut off", std::string(30, ' ') + "5" + "6", TRUE, 5},
    {"digit only after 31", std::string(31, ' ') + "5", FALSE, 0},
};

TEST(DialogIntegerRule, TableOfTexts)
{
    for (const IntegerCase& c : kIntegerCases)
    {
        SCOPED_TRACE(c.pszName);
        INT nValue = kUntouched;
        BOOL bInteger = ReadDialogInteger(c.text.c_str(), &nValue);
        EXPECT_EQ(c.bInteger, bInteger) << "case " << c.pszName << ": text \"" << c.text << "\"";
        EXPECT_EQ(c.bInteger ? c.nValue : kUntouched, nValue) << "case " << c.pszName;
    }
}

struct PromptCase
{
    LONG nMin;
    LONG nMax;
    const char* pszPrompt;
};

// lower bound, upper bound, prompt
const PromptCase kPromptCases[] = {
    {0, 100, "Please enter an integer between 0 and 100."},
    {4, 300, "Please enter an integer between 4 and 300."},
    {-2147483647 - 1, 2147483647, "Please enter an integer between -2147483648 and 2147483647."},
};

TEST(DialogValidationPrompts, RangePromptCarriesBothBounds)
{
    for (const PromptCase& c : kPromptCases)
    {
        char szPrompt[kMaxPromptText];
        FormatRangePrompt(c.nMin, c.nMax, szPrompt);
        EXPECT_STREQ(c.pszPrompt, szPrompt) << "case " << c.nMin << ".." << c.nMax;
    }
    EXPECT_STREQ("Please enter an integer.", kPromptNotAnInteger);
}

} // namespace
