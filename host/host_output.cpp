// Console output of the preview host: Windows-1252 text to a console, or UTF-8 to a file or pipe.
#include "host/host_output.h"

#include <windows.h>

#include <vector>

namespace
{

void WriteText(DWORD dwStdHandle, const std::string& strText)
{
    HANDLE hOutput = GetStdHandle(dwStdHandle);
    if (hOutput == nullptr || hOutput == INVALID_HANDLE_VALUE)
        return;
    std::string strLine = strText + "\n";
    int nWide =
        MultiByteToWideChar(1252, 0, strLine.data(), static_cast<int>(strLine.size()), nullptr, 0);
    std::vector<WCHAR> wide(static_cast<size_t>(nWide) + 1);
    MultiByteToWideChar(1252, 0, strLine.data(), static_cast<int>(strLine.size()), wide.data(),
                        nWide);

    DWORD dwMode = 0;
    DWORD dwWritten = 0;
    if (GetConsoleMode(hOutput, &dwMode))
    {
        WriteConsoleW(hOutput, wide.data(), static_cast<DWORD>(nWide), &dwWritten, nullptr);
        return;
    }
    // Redirected: the scripts read it on Linux, where the text is UTF-8.
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), nWide, nullptr, 0, nullptr, nullptr);
    std::vector<char> utf8(static_cast<size_t>(nBytes) + 1);
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), nWide, utf8.data(), nBytes, nullptr, nullptr);
    WriteFile(hOutput, utf8.data(), static_cast<DWORD>(nBytes), &dwWritten, nullptr);
}

} // namespace

void PrintLine(const std::string& strText)
{
    WriteText(STD_OUTPUT_HANDLE, strText);
}

void PrintError(const std::string& strText)
{
    WriteText(STD_ERROR_HANDLE, "PreviewHost: " + strText);
}
