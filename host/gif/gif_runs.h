// How far a run of one byte goes, eight bytes at a time: frames are mostly long runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The number of bytes from p, at most nMost, that equal bValue.
inline size_t RunLength(const uint8_t* p, size_t nMost, uint8_t bValue)
{
    const uint64_t uPattern = 0x0101010101010101ull * bValue;
    size_t n = 0;
    while (n + 8 <= nMost)
    {
        uint64_t uWord;
        std::memcpy(&uWord, p + n, 8);
        if (uWord != uPattern)
            break;
        n += 8;
    }
    while (n < nMost && p[n] == bValue)
        ++n;
    return n;
}
