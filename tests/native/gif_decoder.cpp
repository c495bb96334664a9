// Reading GIF89a: blocks, extensions and the LZW image data.
#include "tests/native/gif_decoder.h"

namespace
{

class CReader
{
  public:
    explicit CReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes), m_nAt(0) {}

    bool Has(size_t nCount) const
    {
        return m_nAt + nCount <= m_bytes.size();
    }
    int Byte()
    {
        return m_bytes[m_nAt++];
    }
    int Word()
    {
        const int nLow = Byte();
        return nLow | (Byte() << 8);
    }
    // The data of sub-blocks up to the empty one; false when they run past the end.
    bool SubBlocks(std::vector<uint8_t>& data)
    {
        for (;;)
        {
            if (!Has(1))
                return false;
            const int nLength = Byte();
            if (nLength == 0)
                return true;
            if (!Has(static_cast<size_t>(nLength)))
                return false;
            data.insert(data.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nAt),
                        m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nAt + nLength));
            m_nAt += static_cast<size_t>(nLength);
        }
    }

  private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_nAt;
};

bool DecodeLzw(const std::vector<uint8_t>& data, int nMinCodeSize, size_t nPixels,
               std::vector<uint8_t>& out, std::string& strError)
{
    const int nClear = 1 << nMinCodeSize;
    const int nEnd = nClear + 1;
    std::vector<int> prefix(4096, -1);
    std::vector<uint8_t> suffix(4096, 0), first(4096, 0);
    for (int i = 0; i < nClear; ++i)
    {
        suffix[i] = static_cast<uint8_t>(i);
        first[i] = static_cast<uint8_t>(i);
    }
    int nWidth = nMinCodeSize + 1;
    int nNext = nClear + 2;
    int nPrevious = -1;
    size_t nBit = 0;
    std::vector<uint8_t> string;
    for (;;)
    {
        if (nBit + static_cast<size_t>(nWidth) > data.size() * 8)
        {
            strError = "the image data ends without an end code";
            return false;
        }
        int nCode = 0;
        for (int i = 0; i < nWidth; ++i, ++nBit)
            nCode |= ((data[nBit / 8] >> (nBit % 8)) & 1) << i;
        if (nCode == nClear)
        {
            nWidth = nMinCodeSize + 1;
            nNext = nClear + 2;
            nPrevious = -1;
            continue;
        }
        if (nCode == nEnd)
            break;
        const bool bKnown = nCode < nClear || (nCode > nEnd && nCode < nNext);
        const bool bNext = nCode == nNext && nPrevious >= 0;
        if (!bKnown && !bNext)
        {
            strError = "a code not yet in the table: " + std::to_string(nCode);
            return false;
        }
        // The string backwards, from its last index to its first.
        string.clear();
        int nWalk = bNext ? nPrevious : nCode;
        while (nWalk > nEnd)
        {
            string.push_back(suffix[nWalk]);
            nWalk = prefix[nWalk];
        }
        string.push_back(static_cast<uint8_t>(nWalk));
        out.insert(out.end(), string.rbegin(), string.rend());
        if (bNext)
            out.push_back(first[nPrevious]);
        if (nPrevious >= 0 && nNext < 4096)
        {
            prefix[nNext] = nPrevious;
            suffix[nNext] = nCode == nNext ? first[nPrevious] : first[nCode];
            first[nNext] = first[nPrevious];
            ++nNext;
            if (nNext == (1 << nWidth) && nWidth < 12)
                ++nWidth;
        }
        nPrevious = nCode;
    }
    if (out.size() != nPixels)
    {
        strError = "the image holds " + std::to_string(out.size()) + " indices, expected " +
                   std::to_string(nPixels);
        return false;
    }
    return true;
}

// A colour table of 2^(n+1) entries, n the low bits of the packed byte before it.
bool ReadTable(CReader& reader, int nPacked, std::vector<uint32_t>& colours, std::string& strError)
{
    const size_t nColours = size_t{2} << (nPacked & 7);
    if (!reader.Has(nColours * 3))
    {
        strError = "a colour table runs past the end";
        return false;
    }
    for (size_t i = 0; i < nColours; ++i)
    {
        const uint32_t r = static_cast<uint32_t>(reader.Byte());
        const uint32_t g = static_cast<uint32_t>(reader.Byte());
        const uint32_t b = static_cast<uint32_t>(reader.Byte());
        colours.push_back((r << 16) | (g << 8) | b);
    }
    return true;
}

} // namespace

bool DecodeGif(const std::vector<uint8_t>& bytes, DecodedGif& gif, std::string& strError)
{
    gif = DecodedGif();
    CReader reader(bytes);
    if (!reader.Has(13) || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F' ||
        bytes[3] != '8' || bytes[4] != '9' || bytes[5] != 'a')
    {
        strError = "not a GIF89a header";
        return false;
    }
    for (int i = 0; i < 6; ++i)
        reader.Byte();
    gif.nWidth = reader.Word();
    gif.nHeight = reader.Word();
    const int nPacked = reader.Byte();
    reader.Byte();
    reader.Byte();
    if ((nPacked & 0x80) && !ReadTable(reader, nPacked, gif.colours, strError))
        return false;
    int nDelay = -1, nDisposal = -1, nTransparent = -1;
    for (;;)
    {
        if (!reader.Has(1))
        {
            strError = "no trailer";
            return false;
        }
        const int nIntroducer = reader.Byte();
        if (nIntroducer == 0x3B)
            return true;
        if (nIntroducer == 0x21)
        {
            if (!reader.Has(1))
            {
                strError = "an extension without a label";
                return false;
            }
            const int nLabel = reader.Byte();
            std::vector<uint8_t> data;
            if (!reader.SubBlocks(data))
            {
                strError = "an extension runs past the end";
                return false;
            }
            if (nLabel == 0xF9 && data.size() == 4)
            {
                nDisposal = (data[0] >> 2) & 7;
                nDelay = data[1] | (data[2] << 8);
                nTransparent = (data[0] & 1) ? data[3] : -1;
            }
            else if (nLabel == 0xFF && data.size() == 14 &&
                     std::string(data.begin(), data.begin() + 11) == "NETSCAPE2.0" && data[11] == 1)
                gif.nLoopCount = data[12] | (data[13] << 8);
            continue;
        }
        if (nIntroducer != 0x2C || !reader.Has(10))
        {
            strError = "an unknown block " + std::to_string(nIntroducer);
            return false;
        }
        DecodedImage image;
        image.nLeft = reader.Word();
        image.nTop = reader.Word();
        image.nWidth = reader.Word();
        image.nHeight = reader.Word();
        const int nImagePacked = reader.Byte();
        if (nImagePacked & 0x40)
        {
            strError = "interlacing, which the library never writes";
            return false;
        }
        if ((nImagePacked & 0x80) && !ReadTable(reader, nImagePacked, image.colours, strError))
            return false;
        if (!reader.Has(1))
        {
            strError = "an image without its data";
            return false;
        }
        const int nMinCodeSize = reader.Byte();
        std::vector<uint8_t> data;
        if (nMinCodeSize < 2 || nMinCodeSize > 11 || !reader.SubBlocks(data) ||
            !DecodeLzw(data, nMinCodeSize,
                       static_cast<size_t>(image.nWidth) * static_cast<size_t>(image.nHeight),
                       image.indices, strError))
        {
            if (strError.empty())
                strError = "bad image data";
            return false;
        }
        image.nDelayCs = nDelay;
        image.nDisposal = nDisposal;
        image.nTransparent = nTransparent;
        gif.images.push_back(image);
        nDelay = nDisposal = nTransparent = -1;
    }
}

std::vector<std::vector<uint32_t>> CompositeFrames(const DecodedGif& gif)
{
    std::vector<std::vector<uint32_t>> frames;
    std::vector<uint32_t> screen(static_cast<size_t>(gif.nWidth) * gif.nHeight,
                                 gif.colours.empty() ? 0 : gif.colours[0]);
    for (const DecodedImage& image : gif.images)
    {
        for (int y = 0; y < image.nHeight; ++y)
            for (int x = 0; x < image.nWidth; ++x)
            {
                const int nIndex = image.indices[static_cast<size_t>(y) * image.nWidth + x];
                const int sx = image.nLeft + x, sy = image.nTop + y;
                if (nIndex == image.nTransparent || sx >= gif.nWidth || sy >= gif.nHeight)
                    continue;
                const std::vector<uint32_t>& table =
                    image.colours.empty() ? gif.colours : image.colours;
                screen[static_cast<size_t>(sy) * gif.nWidth + sx] =
                    static_cast<size_t>(nIndex) < table.size() ? table[nIndex] : 0xFFFFFFFF;
            }
        frames.push_back(screen);
    }
    return frames;
}
