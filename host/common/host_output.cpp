// Console output of the preview host: wide text to a console, or UTF-8 to a file or pipe.
#include "host/common/host_output.h"

#include "host/common/host_text.h"

#include <windows.h>

namespace
{

void WriteText(DWORD dwStdHandle, const std::string& strText)
{
    HANDLE hOutput = GetStdHandle(dwStdHandle);
    if (hOutput == nullptr || hOutput == INVALID_HANDLE_VALUE)
        return;
    std::string strLine = strText + "\n";
    DWORD dwMode = 0;
    DWORD dwWritten = 0;
    if (GetConsoleMode(hOutput, &dwMode))
    {
        std::wstring strWide = WideFromUtf8(strLine);
        WriteConsoleW(hOutput, strWide.data(), static_cast<DWORD>(strWide.size()), &dwWritten,
                      nullptr);
        return;
    }
    // Redirected: the scripts read it on Linux, where the text is UTF-8.
    WriteFile(hOutput, strLine.data(), static_cast<DWORD>(strLine.size()), &dwWritten, nullptr);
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
