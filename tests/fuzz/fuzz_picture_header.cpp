// libFuzzer target: any bytes are a picture file; walking it to its size stays inside them.
#include "host/pictures/picture_header.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cbData)
{
    // A vector of exactly the input's size, so that a read past it meets the heap's red zone.
    const std::vector<std::uint8_t> head(pData, pData + cbData);

    const PictureHeader header = ParsePictureHeader(head);

    if (header.bSizeKnown && header.pszFormat == nullptr)
        std::abort();
    // GIF and JPEG store their sides in 16 bits.
    const bool bShortSides =
        header.pszFormat != nullptr &&
        (std::strcmp(header.pszFormat, "GIF") == 0 || std::strcmp(header.pszFormat, "JPEG") == 0);
    if (bShortSides && (header.uWidth > 0xFFFF || header.uHeight > 0xFFFF))
        std::abort();
    // A BMP's sides are the sizes of signed 32-bit values.
    const bool bBmp = header.pszFormat != nullptr && std::strcmp(header.pszFormat, "BMP") == 0;
    if (bBmp && (header.uWidth > 0x80000000u || header.uHeight > 0x80000000u))
        std::abort();
    return 0;
}
