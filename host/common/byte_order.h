// Numbers of one to four bytes, in either byte order. The caller has checked that the bytes are
// there.
#pragma once

#include <cstdint>

inline std::uint32_t BigEndian(const std::uint8_t* pBytes, int nBytes)
{
    std::uint32_t uValue = 0;
    for (int i = 0; i < nBytes; ++i)
        uValue = (uValue << 8) | pBytes[i];
    return uValue;
}

inline std::uint32_t LittleEndian(const std::uint8_t* pBytes, int nBytes)
{
    std::uint32_t uValue = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        uValue = (uValue << 8) | pBytes[i];
    return uValue;
}
