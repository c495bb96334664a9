// GIF's variable-length-code LZW compression of one image's colour indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the image data as GIF89a stores it: the minimum code size (8: indices are whole
// bytes), the codes in sub-blocks of at most 255 bytes, and the empty sub-block that ends them.
void AppendLzwImageData(const uint8_t* pIndices, size_t nCount, std::vector<uint8_t>& out);
