// Writing GIF89a's blocks in their order: header, screen, colour table, loop, frames, trailer.
#include "host/gif_encoder.h"

#include "host/gif_lzw.h"

namespace
{

const uint8_t kExtension = 0x21;
const uint8_t kImageSeparator = 0x2C;
const uint8_t kTrailer = 0x3B;
const uint8_t kDisposalLeaveInPlace = 1;

} // namespace

CGifEncoder::CGifEncoder(int nWidth, int nHeight, const uint32_t (&colours)[256])
{
    const uint8_t header[] = {'G', 'I', 'F', '8', '9', 'a'};
    m_bytes.assign(header, header + sizeof(header));
    PutWord(nWidth);
    PutWord(nHeight);
    // A global table of 2^(7+1) colours, 8 bits a primary; background 0; square pixels.
    m_bytes.push_back(0xF7);
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    for (uint32_t uColour : colours)
    {
        m_bytes.push_back(static_cast<uint8_t>(uColour >> 16));
        m_bytes.push_back(static_cast<uint8_t>(uColour >> 8));
        m_bytes.push_back(static_cast<uint8_t>(uColour));
    }
    // The application extension viewers read as "loop, count 0 (for ever)".
    const uint8_t loop[] = {kExtension, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                            'E',        '2',  '.', '0', 3,   1,   0,   0,   0};
    m_bytes.insert(m_bytes.end(), loop, loop + sizeof(loop));
}

void CGifEncoder::AddImage(const GifImage& image)
{
    const int nDelay = image.nDelayCs < 0 ? 0 : (image.nDelayCs > 0xFFFF ? 0xFFFF : image.nDelayCs);
    const bool bTransparent = image.nTransparentIndex >= 0 && image.nTransparentIndex <= 255;
    m_bytes.push_back(kExtension);
    m_bytes.push_back(0xF9);
    m_bytes.push_back(4);
    m_bytes.push_back(static_cast<uint8_t>((kDisposalLeaveInPlace << 2) | (bTransparent ? 1 : 0)));
    PutWord(nDelay);
    m_bytes.push_back(static_cast<uint8_t>(bTransparent ? image.nTransparentIndex : 0));
    m_bytes.push_back(0);

    m_bytes.push_back(kImageSeparator);
    PutWord(image.nLeft);
    PutWord(image.nTop);
    PutWord(image.nWidth);
    PutWord(image.nHeight);
    m_bytes.push_back(0); // no local table, not interlaced
    AppendLzwImageData(image.pIndices,
                       static_cast<size_t>(image.nWidth) * static_cast<size_t>(image.nHeight),
                       m_bytes);
}

void CGifEncoder::Finish(std::vector<uint8_t>& bytes)
{
    m_bytes.push_back(kTrailer);
    bytes.swap(m_bytes);
    m_bytes.clear();
}

void CGifEncoder::PutWord(int nValue)
{
    m_bytes.push_back(static_cast<uint8_t>(nValue & 0xFF));
    m_bytes.push_back(static_cast<uint8_t>((nValue >> 8) & 0xFF));
}
