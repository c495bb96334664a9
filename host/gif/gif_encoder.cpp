// Writing GIF89a's blocks in their order: header, screen, colour table, loop, frames, trailer.
#include "host/gif/gif_encoder.h"

namespace
{

const uint8_t kExtension = 0x21;
const uint8_t kImageSeparator = 0x2C;
const uint8_t kTrailer = 0x3B;
const uint8_t kDisposalLeaveInPlace = 1;
const uint8_t kTableFlag = 0x80;

int Clamp(int nValue, int nLow, int nHigh)
{
    return nValue < nLow ? nLow : (nValue > nHigh ? nHigh : nValue);
}

} // namespace

CGifEncoder::CGifEncoder(CGifSink& sink, int nWidth, int nHeight, const uint32_t* pColours,
                         int nColours, int nSpareIndex)
    : m_output(sink)
{
    nColours = Clamp(nColours, 1, 256);
    m_nGlobalBits = TableBits(nSpareIndex >= nColours ? nSpareIndex + 1 : nColours);
    const uint8_t header[] = {'G', 'I', 'F', '8', '9', 'a'};
    m_output.Put(header, sizeof(header));
    m_output.PutWord(nWidth);
    m_output.PutWord(nHeight);
    // The global table, 8 bits a primary; background 0; square pixels.
    m_output.Put(static_cast<uint8_t>(kTableFlag | 0x70 | (m_nGlobalBits - 1)));
    m_output.Put(0);
    m_output.Put(0);
    PutTable(pColours, nColours, m_nGlobalBits);
    // The application extension viewers read as "loop, count 0 (for ever)".
    const uint8_t loop[] = {kExtension, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                            'E',        '2',  '.', '0', 3,   1,   0,   0,   0};
    m_output.Put(loop, sizeof(loop));
}

int CGifEncoder::TableBits(int nEntries)
{
    int nBits = 1;
    while (nBits < 8 && (1 << nBits) < nEntries)
        ++nBits;
    return nBits;
}

void CGifEncoder::PutTable(const uint32_t* pColours, int nColours, int nBits)
{
    for (int i = 0; i < (1 << nBits); ++i)
    {
        const uint32_t uColour = i < nColours ? pColours[i] : 0;
        m_output.Put(static_cast<uint8_t>(uColour >> 16));
        m_output.Put(static_cast<uint8_t>(uColour >> 8));
        m_output.Put(static_cast<uint8_t>(uColour));
    }
}

void CGifEncoder::AddFrame(const GifFrame& frame)
{
    const bool bTransparent = frame.nTransparentIndex >= 0 && frame.nTransparentIndex <= 255;
    m_output.Put(kExtension);
    m_output.Put(0xF9);
    m_output.Put(4);
    m_output.Put(static_cast<uint8_t>((kDisposalLeaveInPlace << 2) | (bTransparent ? 1 : 0)));
    m_output.PutWord(Clamp(frame.nDelayCs, 0, 0xFFFF));
    m_output.Put(static_cast<uint8_t>(bTransparent ? frame.nTransparentIndex : 0));
    m_output.Put(0);

    m_output.Put(kImageSeparator);
    m_output.PutWord(frame.nLeft);
    m_output.PutWord(frame.nTop);
    m_output.PutWord(frame.nWidth);
    m_output.PutWord(frame.nHeight);
    int nBits = m_nGlobalBits;
    if (frame.pLocalColours != nullptr)
    {
        const int nColours = Clamp(frame.nLocalColours, 1, 256);
        nBits = TableBits(bTransparent && frame.nTransparentIndex >= nColours
                              ? frame.nTransparentIndex + 1
                              : nColours);
        m_output.Put(static_cast<uint8_t>(kTableFlag | (nBits - 1))); // not interlaced
        PutTable(frame.pLocalColours, nColours, nBits);
    }
    else
        m_output.Put(0);
    m_lzw.Write(frame.pIndices,
                static_cast<size_t>(frame.nWidth) * static_cast<size_t>(frame.nHeight),
                nBits < 2 ? 2 : nBits, m_output);
}

bool CGifEncoder::Finish()
{
    m_output.Put(kTrailer);
    return m_output.Flush();
}
