// GIF's variable-length-code LZW compression of one image's colour indices.
#pragma once

#include "host/gif/gif_output.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CGifLzwCoder
{
  public:
    CGifLzwCoder();
    ~CGifLzwCoder();
    CGifLzwCoder(const CGifLzwCoder&) = delete;
    CGifLzwCoder& operator=(const CGifLzwCoder&) = delete;

    // Puts the image data as GIF89a stores it: the minimum code size (2 to 8; every index must
    // be below 2 to that power), the codes in sub-blocks of at most 255 bytes, and the empty
    // sub-block that ends them.
    void Write(const uint8_t* pIndices, size_t nCount, int nMinCodeSize, CGifOutput& out);

    // What the coder keeps between images: its string table.
    size_t GetBytesHeld() const;

  private:
    struct Tables;
    std::unique_ptr<Tables> m_pTables;
};
