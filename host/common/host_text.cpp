// Converting the host's texts between UTF-8, UTF-16 and the module's code page.
#include "host/common/host_text.h"

#include <vector>

namespace
{

std::wstring WideFromCodePage(const std::string& strText, UINT uCodePage)
{
    if (strText.empty())
        return std::wstring();
    const int nInput = static_cast<int>(strText.size());
    int nWide = MultiByteToWideChar(uCodePage, 0, strText.data(), nInput, nullptr, 0);
    std::vector<WCHAR> wide(static_cast<size_t>(nWide > 0 ? nWide : 0) + 1);
    nWide = MultiByteToWideChar(uCodePage, 0, strText.data(), nInput, wide.data(), nWide);
    return std::wstring(wide.data(), static_cast<size_t>(nWide > 0 ? nWide : 0));
}

} // namespace

std::string CodePageFromWide(const std::wstring& strText, UINT uCodePage)
{
    if (strText.empty())
        return std::string();
    const int nInput = static_cast<int>(strText.size());
    int nBytes =
        WideCharToMultiByte(uCodePage, 0, strText.data(), nInput, nullptr, 0, nullptr, nullptr);
    std::vector<char> bytes(static_cast<size_t>(nBytes > 0 ? nBytes : 0) + 1);
    nBytes = WideCharToMultiByte(uCodePage, 0, strText.data(), nInput, bytes.data(), nBytes,
                                 nullptr, nullptr);
    return std::string(bytes.data(), static_cast<size_t>(nBytes > 0 ? nBytes : 0));
}

std::string Utf8FromWide(const std::wstring& strText)
{
    return CodePageFromWide(strText, CP_UTF8);
}

std::wstring WideFromUtf8(const std::string& strText)
{
    return WideFromCodePage(strText, CP_UTF8);
}

std::string Utf8FromCodePage(const std::string& strText, UINT uCodePage)
{
    return Utf8FromWide(WideFromCodePage(strText, uCodePage));
}
