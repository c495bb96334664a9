// Numbers of one to four bytes read out of a file's first bytes, in either byte order. The
// caller has checked that the bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::uint32_t BigEndian(const std::vector<std::uint8_t>& data, std::size_t nAt, int nBytes)
{
    std::uint32_t uValue = 0;
    for (int i = 0; i < nBytes; ++i)
        uValue = (uValue << 8) | data[nAt + i];
    return uValue;
}

inline std::uint32_t LittleEndian(const std::vector<std::uint8_t>& data, std::size_t nAt,
                                  int nBytes)
{
    std::uint32_t uValue = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        uValue = (uValue << 8) | data[nAt + i];
    return uValue;
}
