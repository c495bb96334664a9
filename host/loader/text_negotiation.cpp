// Negotiating an informational text with the module: its length first, then the text.
#include "host/loader/text_negotiation.h"

#include <vector>

namespace
{

// Longer texts than this are taken as a broken negotiation rather than allocated.
const int kMaxTextLength = 64 * 1024;

// Fills the offered buffer, so a text copied without its NUL shows.
const char kUnwritten = '\x7F';

} // namespace

bool NegotiateText(PFN_KVPLG_GETTEXT pfnGetText, const char* pszEntryPoint, std::string& strText,
                   std::string& strError)
{
    // First call: a size of 0 learns the length. The one-byte buffer is the "size + 1" that the
    // contract asks for, so an empty text may be copied into it.
    char chProbe[1] = {'\0'};
    int nSize = 0;
    int nResult = pfnGetText(chProbe, &nSize);
    if (nResult == 0)
    {
        strText.clear();
        return true;
    }
    if (nResult != -1 || nSize < 1 || nSize > kMaxTextLength)
    {
        strError = std::string(pszEntryPoint) + " with a size of 0 returned " +
                   std::to_string(nResult) + " and the size " + std::to_string(nSize) +
                   "; expected -1 and the length of the text";
        return false;
    }

    // Second call: a buffer of length + 1, offered with the length as its size.
    const int nLength = nSize;
    std::vector<char> buffer(static_cast<size_t>(nLength) + 1, kUnwritten);
    nResult = pfnGetText(buffer.data(), &nSize);
    if (nResult != nLength || nSize != nLength)
    {
        strError = std::string(pszEntryPoint) + " with a size of " + std::to_string(nLength) +
                   " returned " + std::to_string(nResult) + " and the size " +
                   std::to_string(nSize) + "; expected the length it asked for";
        return false;
    }
    if (buffer[static_cast<size_t>(nLength)] != '\0')
    {
        strError = std::string(pszEntryPoint) + " with a size of " + std::to_string(nLength) +
                   " put no NUL after the text";
        return false;
    }
    strText.assign(buffer.data());
    return true;
}
