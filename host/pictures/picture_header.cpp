// Recognising a picture's format and finding its size, reading only the bytes on the way to it.
#include "host/pictures/picture_header.h"

#include "host/common/byte_order.h"

#include <algorithm>
#include <cstring>
#include <memory>

using std::size_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

namespace
{

// The bytes of the file around the last read. A read that goes on near where the last window
// ended takes a window twice as large, up to kLargestWindow, so that a walk over many small
// segments reads the file in few calls; one that jumps further (past a large segment) reads a
// small window, so that what is skipped is not read.
class CByteWindow
{
  public:
    explicit CByteWindow(CPictureBytes& bytes) : m_bytes(bytes) {}

    // False when the file holds fewer than nBytes (a few) at nOffset.
    bool Read(uint64_t nOffset, size_t nBytes, uint8_t* pOut)
    {
        if (!Holds(nOffset, nBytes))
        {
            const bool bGoesOn = nOffset >= m_nStart && nOffset - m_nStart < m_nFilled + m_nSize;
            m_nSize = bGoesOn ? std::min(2 * m_nSize, kLargestWindow) : kSmallestWindow;
            m_nSize = std::max(m_nSize, kSmallestWindow);
            // The first window lies in the object; a larger one is grown, never shrunk, and not
            // cleared: only what a read fills is looked at.
            if (m_nSize > kSmallestWindow && m_nSize > m_nCapacity)
            {
                m_grown.reset(new uint8_t[m_nSize]);
                m_nCapacity = m_nSize;
            }
            m_pWindow = m_nSize > kSmallestWindow ? m_grown.get() : m_first;
            m_nStart = nOffset;
            m_nFilled = m_bytes.ReadAt(nOffset, m_pWindow, m_nSize);
            if (!Holds(nOffset, nBytes))
                return false;
        }
        std::memcpy(pOut, m_pWindow + (nOffset - m_nStart), nBytes);
        return true;
    }

    bool Big(uint64_t nOffset, int nBytes, uint32_t& uValue)
    {
        uint8_t bytes[4];
        if (!Read(nOffset, static_cast<size_t>(nBytes), bytes))
            return false;
        uValue = BigEndian(bytes, nBytes);
        return true;
    }

    bool Little(uint64_t nOffset, int nBytes, uint32_t& uValue)
    {
        uint8_t bytes[4];
        if (!Read(nOffset, static_cast<size_t>(nBytes), bytes))
            return false;
        uValue = LittleEndian(bytes, nBytes);
        return true;
    }

    bool HasAt(uint64_t nOffset, const char* pszMagic, size_t nLength)
    {
        uint8_t bytes[8];
        return Read(nOffset, nLength, bytes) && std::memcmp(bytes, pszMagic, nLength) == 0;
    }

  private:
    static constexpr size_t kSmallestWindow = 4 * 1024;
    static constexpr size_t kLargestWindow = 256 * 1024;

    bool Holds(uint64_t nOffset, size_t nBytes) const
    {
        return nOffset >= m_nStart && nOffset - m_nStart <= m_nFilled &&
               m_nFilled - (nOffset - m_nStart) >= nBytes;
    }

    CPictureBytes& m_bytes;
    uint8_t m_first[kSmallestWindow];
    std::unique_ptr<uint8_t[]> m_grown;
    size_t m_nCapacity = 0;
    uint8_t* m_pWindow = m_first;
    size_t m_nSize = 0; // of the last read asked for
    uint64_t m_nStart = 0;
    size_t m_nFilled = 0;
};

// The size of a two's-complement 32-bit value: 0xFFFFFFFF is 1, 0x80000000 is 2^31.
uint32_t SignedMagnitude(uint32_t uValue)
{
    return (uValue & 0x80000000u) != 0 ? 0u - uValue : uValue;
}

void SetSize(PictureHeader& header, uint32_t uWidth, uint32_t uHeight)
{
    header.uWidth = uWidth;
    header.uHeight = uHeight;
    header.bSizeKnown = true;
}

void ReadPngSize(CByteWindow& bytes, PictureHeader& header)
{
    uint32_t uWidth = 0, uHeight = 0;
    if (bytes.HasAt(12, "IHDR", 4) && bytes.Big(16, 4, uWidth) && bytes.Big(20, 4, uHeight))
        SetSize(header, uWidth, uHeight);
}

void ReadBmpSize(CByteWindow& bytes, PictureHeader& header)
{
    uint32_t uHeaderSize = 0, uWidth = 0, uHeight = 0;
    if (!bytes.Little(14, 4, uHeaderSize))
        return;
    // The old core header has 16-bit unsigned sides.
    if (uHeaderSize == 12 && bytes.Little(18, 2, uWidth) && bytes.Little(20, 2, uHeight))
        SetSize(header, uWidth, uHeight);
    // Negative sides (a top-down height) count by their size; 0x80000000 has no positive int32
    // to negate into, so the size is taken in unsigned arithmetic.
    else if (uHeaderSize >= 40 && bytes.Little(18, 4, uWidth) && bytes.Little(22, 4, uHeight))
        SetSize(header, SignedMagnitude(uWidth), SignedMagnitude(uHeight));
}

// Walks the markers to the first start of frame; a scan or the end before it leaves the size
// unknown, as does a segment that does not parse.
void ReadJpegSize(CByteWindow& bytes, PictureHeader& header)
{
    uint64_t nAt = 2;
    uint8_t marker[2];
    while (bytes.Read(nAt, 2, marker) && marker[0] == 0xFF)
    {
        const uint8_t bMarker = marker[1];
        if (bMarker == 0xFF) // a fill byte
        {
            ++nAt;
            continue;
        }
        // Markers that stand alone, with no length: TEM, RST0 to RST7, SOI.
        if (bMarker == 0x01 || (bMarker >= 0xD0 && bMarker <= 0xD8))
        {
            nAt += 2;
            continue;
        }
        if (bMarker == 0xD9 || bMarker == 0xDA)
            return;
        uint32_t uLength = 0;
        if (!bytes.Big(nAt + 2, 2, uLength) || uLength < 2)
            return;
        const bool bStartOfFrame = bMarker >= 0xC0 && bMarker <= 0xCF && bMarker != 0xC4 &&
                                   bMarker != 0xC8 && bMarker != 0xCC;
        if (bStartOfFrame)
        {
            uint32_t uHeight = 0, uWidth = 0;
            if (uLength >= 7 && bytes.Big(nAt + 5, 2, uHeight) && bytes.Big(nAt + 7, 2, uWidth))
                SetSize(header, uWidth, uHeight);
            return;
        }
        nAt += 2 + uLength;
    }
}

// Skips a run of sub-blocks, each a length byte and that many bytes, up to the empty one; false
// when the file ends first.
bool SkipGifSubBlocks(CByteWindow& bytes, uint64_t& nAt)
{
    uint8_t bLength = 0;
    do
    {
        if (!bytes.Read(nAt, 1, &bLength))
            return false;
        nAt += 1 + bLength;
    } while (bLength != 0);
    return true;
}

// The logical screen, then each frame's image descriptor up to the trailer: the size kept is
// the one with the most pixels. A file cut short keeps what was read before the cut.
void ReadGifSize(CByteWindow& bytes, PictureHeader& header)
{
    uint32_t uWidth = 0, uHeight = 0, uFlags = 0;
    if (!bytes.Little(6, 2, uWidth) || !bytes.Little(8, 2, uHeight))
        return;
    SetSize(header, uWidth, uHeight);
    if (!bytes.Little(10, 1, uFlags))
        return;
    uint64_t nAt = 13;
    if (uFlags & 0x80)
        nAt += 3u << ((uFlags & 7) + 1);
    uint8_t bBlock = 0;
    while (bytes.Read(nAt, 1, &bBlock))
    {
        if (bBlock == 0x21) // an extension: its label, then sub-blocks
        {
            nAt += 2;
            if (!SkipGifSubBlocks(bytes, nAt))
                return;
        }
        else if (bBlock == 0x2C) // an image: left, top, width, height, flags, table, data
        {
            if (!bytes.Little(nAt + 5, 2, uWidth) || !bytes.Little(nAt + 7, 2, uHeight) ||
                !bytes.Little(nAt + 9, 1, uFlags))
                return;
            if (static_cast<uint64_t>(uWidth) * uHeight >
                static_cast<uint64_t>(header.uWidth) * header.uHeight)
                SetSize(header, uWidth, uHeight);
            nAt += 10;
            if (uFlags & 0x80)
                nAt += 3u << ((uFlags & 7) + 1);
            ++nAt; // the LZW code size
            if (!SkipGifSubBlocks(bytes, nAt))
                return;
        }
        else // the trailer, or bytes that are no block
            return;
    }
}

// The first image's width and length, each a SHORT or a LONG, among the tags of the first
// directory.
void ReadTiffSize(CByteWindow& bytes, PictureHeader& header, bool bBigEndian)
{
    auto number = [&](uint64_t nOffset, int nBytes, uint32_t& uValue) {
        return bBigEndian ? bytes.Big(nOffset, nBytes, uValue)
                          : bytes.Little(nOffset, nBytes, uValue);
    };
    uint32_t uDirectory = 0, uEntries = 0;
    if (!number(4, 4, uDirectory) || !number(uDirectory, 2, uEntries))
        return;
    bool bWidth = false, bHeight = false;
    uint32_t uWidth = 0, uHeight = 0;
    for (uint32_t i = 0; i < uEntries && !(bWidth && bHeight); ++i)
    {
        const uint64_t nEntry =
            static_cast<uint64_t>(uDirectory) + 2 + 12 * static_cast<uint64_t>(i);
        uint32_t uTag = 0, uType = 0, uValue = 0;
        if (!number(nEntry, 2, uTag) || !number(nEntry + 2, 2, uType))
            return;
        if (uTag != 256 && uTag != 257)
            continue;
        // A SHORT lies in the first two bytes of the value field, a LONG fills it.
        bool bRead = false;
        if (uType == 3)
            bRead = number(nEntry + 8, 2, uValue);
        else if (uType == 4)
            bRead = number(nEntry + 8, 4, uValue);
        if (!bRead)
            return;
        if (uTag == 256)
        {
            uWidth = uValue;
            bWidth = true;
        }
        else
        {
            uHeight = uValue;
            bHeight = true;
        }
    }
    if (bWidth && bHeight)
        SetSize(header, uWidth, uHeight);
}

class CMemoryBytes : public CPictureBytes
{
  public:
    explicit CMemoryBytes(const std::vector<uint8_t>& data) : m_data(data) {}

    size_t ReadAt(uint64_t nOffset, uint8_t* pBuffer, size_t nBytes) override
    {
        if (nOffset >= m_data.size())
            return 0;
        const size_t nCount = std::min(nBytes, m_data.size() - static_cast<size_t>(nOffset));
        std::memcpy(pBuffer, m_data.data() + nOffset, nCount);
        return nCount;
    }

  private:
    const std::vector<uint8_t>& m_data;
};

} // namespace

PictureHeader ReadPictureHeader(CPictureBytes& source)
{
    CByteWindow bytes(source);
    PictureHeader header;
    if (bytes.HasAt(0, "\x89PNG\r\n\x1A\n", 8))
    {
        header.pszFormat = "PNG";
        ReadPngSize(bytes, header);
    }
    else if (bytes.HasAt(0, "GIF8", 4))
    {
        header.pszFormat = "GIF";
        ReadGifSize(bytes, header);
    }
    else if (bytes.HasAt(0, "BM", 2))
    {
        header.pszFormat = "BMP";
        ReadBmpSize(bytes, header);
    }
    else if (bytes.HasAt(0, "\xFF\xD8\xFF", 3))
    {
        header.pszFormat = "JPEG";
        ReadJpegSize(bytes, header);
    }
    else if (bytes.HasAt(0, "II*\0", 4) || bytes.HasAt(0, "MM\0*", 4))
    {
        header.pszFormat = "TIFF";
        ReadTiffSize(bytes, header, bytes.HasAt(0, "MM", 2));
    }
    return header;
}

PictureHeader ParsePictureHeader(const std::vector<uint8_t>& data)
{
    CMemoryBytes bytes(data);
    return ReadPictureHeader(bytes);
}
