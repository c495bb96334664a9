// Reading a file's first bytes.
#include "host/common/file_head.h"

#include "host/common/file_handle.h"

std::vector<std::uint8_t> ReadFileHead(const std::wstring& strPath, size_t nBytes)
{
    std::vector<std::uint8_t> head;
    CFileHandle file(CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return head;
    head.resize(nBytes);
    DWORD dwRead = 0;
    if (!ReadFile(file.Get(), head.data(), static_cast<DWORD>(nBytes), &dwRead, nullptr))
        dwRead = 0;
    head.resize(dwRead);
    return head;
}
