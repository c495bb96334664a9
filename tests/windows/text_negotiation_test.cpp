// The preview host's negotiation of an informational text, against stand-ins for the entry point
// that keep to the contract or break it in one way each.
#include "host/loader/text_negotiation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// What the module does: a size below the length asks for it, any other gets the zeroed buffer,
// the text and its NUL.
int CopyText(const char* pszText, char* pszBuffer, int* pnSize)
{
    const int nLength = static_cast<int>(std::strlen(pszText));
    if (*pnSize < nLength)
    {
        *pnSize = nLength;
        return -1;
    }
    std::memset(pszBuffer, 0, static_cast<size_t>(*pnSize));
    std::memcpy(pszBuffer, pszText, static_cast<size_t>(nLength) + 1);
    return nLength;
}

int __cdecl NameText(char* pszBuffer, int* pnSize)
{
    return CopyText("Dissolve", pszBuffer, pnSize);
}

int __cdecl EmptyText(char* pszBuffer, int* pnSize)
{
    return CopyText("", pszBuffer, pnSize);
}

int __cdecl LengthNeverAsked(char*, int*)
{
    return 8;
}

int __cdecl LengthTooLong(char*, int* pnSize)
{
    *pnSize = 1 << 20;
    return -1;
}

int __cdecl CopiesOneShort(char* pszBuffer, int* pnSize)
{
    return *pnSize < 8 ? CopyText("Dissolve", pszBuffer, pnSize)
                       : CopyText("Dissolv", pszBuffer, pnSize);
}

int __cdecl ChangesTheSize(char* pszBuffer, int* pnSize)
{
    const int nResult = CopyText("Dissolve", pszBuffer, pnSize);
    if (nResult >= 0)
        *pnSize = 200;
    return nResult;
}

int __cdecl LeavesOutTheNul(char* pszBuffer, int* pnSize)
{
    if (*pnSize < 8)
        return CopyText("Dissolve", pszBuffer, pnSize);
    std::memcpy(pszBuffer, "Dissolve", 8);
    return 8;
}

struct NegotiationCase
{
    const char* pszCase;
    PFN_KVPLG_GETTEXT pfnGetText;
    bool bNegotiated;
    const char* pszText;  // when negotiated
    const char* pszError; // otherwise
};

const NegotiationCase kCases[] = {
    {"a text", NameText, true, "Dissolve", ""},
    {"the empty text, copied on the first call", EmptyText, true, "", ""},
    {"the text's length never asked for", LengthNeverAsked, false, "",
     "get with a size of 0 returned 8 and the size 0; expected -1 and the length of the text"},
    {"a length beyond any text", LengthTooLong, false, "",
     "get with a size of 0 returned -1 and the size 1048576; expected -1 and the length of the "
     "text"},
    {"a copy shorter than the length it asked for", CopiesOneShort, false, "",
     "get with a size of 8 returned 7 and the size 8; expected the length it asked for"},
    {"the size changed by the copy", ChangesTheSize, false, "",
     "get with a size of 8 returned 8 and the size 200; expected the length it asked for"},
    {"the text without its NUL", LeavesOutTheNul, false, "",
     "get with a size of 8 put no NUL after the text"},
};

TEST(TextNegotiationTest, TakesTheTextOrSaysWhatTheEntryPointDid)
{
    for (const NegotiationCase& c : kCases)
    {
        std::string strText = "unchanged", strError;
        const bool bNegotiated = NegotiateText(c.pfnGetText, "get", strText, strError);
        EXPECT_EQ(c.bNegotiated, bNegotiated) << c.pszCase << ": got error \"" << strError << "\"";
        if (c.bNegotiated)
            EXPECT_EQ(c.pszText, strText) << c.pszCase;
        else
            EXPECT_EQ(c.pszError, strError) << c.pszCase;
    }
}

} // namespace
