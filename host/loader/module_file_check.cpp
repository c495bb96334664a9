// Telling a 32-bit Windows module from other files by its executable header.
#include "host/loader/module_file_check.h"

#include "host/common/byte_order.h"

#include <cstdio>

namespace
{

const std::uint32_t kPeHeaderAt = 0x3C;
const std::uint32_t kMachineI386 = 0x014C;
const std::uint32_t kMachineAmd64 = 0x8664;

} // namespace

std::string DescribeNonModule(const std::vector<std::uint8_t>& head)
{
    const char* pszNoHeader = "it is not a Windows module (it has no executable header)";
    if (head.size() < kPeHeaderAt + 4 || head[0] != 'M' || head[1] != 'Z')
        return pszNoHeader;
    const std::uint32_t uPeAt = LittleEndian(&head[kPeHeaderAt], 4);
    if (uPeAt > head.size() || head.size() - uPeAt < 6 || head[uPeAt] != 'P' ||
        head[uPeAt + 1] != 'E' || head[uPeAt + 2] != 0 || head[uPeAt + 3] != 0)
        return pszNoHeader;
    const std::uint32_t uMachine = LittleEndian(&head[uPeAt + 4], 2);
    if (uMachine == kMachineI386)
        return std::string();
    if (uMachine == kMachineAmd64)
        return "it is a 64-bit module; the preview host, like the presentation host, loads 32-bit "
               "ones";
    char szText[96];
    std::snprintf(szText, sizeof(szText), "it is a module for another processor (machine 0x%04X)",
                  static_cast<unsigned>(uMachine));
    return szText;
}
