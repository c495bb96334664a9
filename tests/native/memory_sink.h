// A GIF sink for the tests: keeps every byte, and how they came.
#pragma once

#include "host/gif/gif_output.h"

#include <algorithm>
#include <vector>

class CMemorySink : public CGifSink
{
  public:
    bool Write(const uint8_t* pBytes, size_t nBytes) override
    {
        bytes.insert(bytes.end(), pBytes, pBytes + nBytes);
        ++nWrites;
        nLargestWrite = std::max(nLargestWrite, nBytes);
        return !bRefuse;
    }

    std::vector<uint8_t> bytes;
    size_t nWrites = 0;
    size_t nLargestWrite = 0;
    bool bRefuse = false;
};
