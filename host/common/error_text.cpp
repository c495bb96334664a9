// Error texts of the preview host: the system's message table, and the imaging errors it lacks.
#include "host/common/error_text.h"

#include "host/common/host_text.h"

#include <cstdio>
#include <wincodec.h>

namespace
{

// The system has no texts for these; they are what reading and writing pictures returns.
struct HresultText
{
    HRESULT hr;
    const char* pszText;
};

const HresultText kImagingTexts[] = {
    {WINCODEC_ERR_COMPONENTNOTFOUND, "not a picture format the imaging component reads"},
    {WINCODEC_ERR_UNKNOWNIMAGEFORMAT, "not a picture format the imaging component reads"},
    {WINCODEC_ERR_BADHEADER, "the picture's header is damaged"},
    {WINCODEC_ERR_BADIMAGE, "the picture's data is damaged"},
    {WINCODEC_ERR_BADSTREAMDATA, "the picture's data is damaged"},
    {WINCODEC_ERR_STREAMREAD, "the picture ends early or cannot be read"},
    {WINCODEC_ERR_FRAMEMISSING, "the picture holds no image"},
    {WINCODEC_ERR_IMAGESIZEOUTOFRANGE, "the picture's size is out of range"},
    {WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT, "a pixel format the imaging component cannot convert"},
    {WINCODEC_ERR_UNSUPPORTEDOPERATION, "an operation the imaging component does not support"},
    {WINCODEC_ERR_STREAMWRITE, "the picture could not be written"},
    {E_NOTIMPL, "not implemented"},
    {E_OUTOFMEMORY, "out of memory"},
    {E_FAIL, "unspecified failure"},
};

std::string TrimmedLine(std::wstring strText)
{
    while (!strText.empty() && (strText.back() == L'\n' || strText.back() == L'\r' ||
                                strText.back() == L' ' || strText.back() == L'.'))
        strText.pop_back();
    for (wchar_t& ch : strText)
    {
        if (ch == L'\r' || ch == L'\n')
            ch = L' ';
    }
    return Utf8FromWide(strText);
}

} // namespace

std::string DescribeWin32Error(DWORD dwError, const std::wstring& strInsert)
{
    // Every insert reads the one name, so no message shows a bare "%1".
    const wchar_t* pszInsert = strInsert.empty() ? L"the file" : strInsert.c_str();
    DWORD_PTR inserts[9];
    for (DWORD_PTR& insert : inserts)
        insert = reinterpret_cast<DWORD_PTR>(pszInsert);
    WCHAR szText[512] = {};
    DWORD dwLength =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, dwError,
                       0, szText, ARRAYSIZE(szText), reinterpret_cast<va_list*>(inserts));
    std::string strText = TrimmedLine(std::wstring(szText, dwLength));
    std::string strCode = "error " + std::to_string(dwError);
    return strText.empty() ? strCode : strText + " (" + strCode + ")";
}

std::string DescribeHresult(HRESULT hr, const std::wstring& strInsert)
{
    char szCode[16];
    std::snprintf(szCode, sizeof(szCode), "0x%08lX", static_cast<unsigned long>(hr));
    for (const HresultText& entry : kImagingTexts)
    {
        if (entry.hr == hr)
            return std::string(entry.pszText) + " (" + szCode + ")";
    }
    if (HRESULT_FACILITY(hr) == FACILITY_WIN32)
        return DescribeWin32Error(HRESULT_CODE(hr), strInsert);
    return std::string("error ") + szCode;
}
