// The LZW coder of GIF89a: codes of 9 to 12 bits, a clear code whenever the table is full.
#include "host/gif_lzw.h"

#include <cstring>
#include <memory>

namespace
{

const int kMinCodeSize = 8;
const int kClearCode = 1 << kMinCodeSize;
const int kEndCode = kClearCode + 1;
const int kFirstCode = kClearCode + 2;
const int kMaxCodes = 4096;
const int kMaxCodeBits = 12;
// Open addressing with room to spare: a full table is half empty, so probes stay short.
const int kHashSlots = 8192;

// Codes packed from the lowest bit up, in sub-blocks of up to 255 bytes.
class CCodeWriter
{
  public:
    explicit CCodeWriter(std::vector<uint8_t>& out)
        : m_out(out), m_uBits(0), m_nBits(0), m_nBlockAt(0), m_nBlockBytes(0)
    {
        StartBlock();
    }

    void Write(int nCode, int nWidth)
    {
        m_uBits |= static_cast<uint64_t>(nCode) << m_nBits;
        m_nBits += nWidth;
        while (m_nBits >= 8)
        {
            PutByte(static_cast<uint8_t>(m_uBits));
            m_uBits >>= 8;
            m_nBits -= 8;
        }
    }

    void Finish()
    {
        if (m_nBits > 0)
            PutByte(static_cast<uint8_t>(m_uBits));
        if (m_nBlockBytes == 0)
            m_out.pop_back(); // the unused length byte
        else
            m_out[m_nBlockAt] = static_cast<uint8_t>(m_nBlockBytes);
        m_out.push_back(0);
    }

  private:
    void StartBlock()
    {
        m_nBlockAt = m_out.size();
        m_out.push_back(0);
        m_nBlockBytes = 0;
    }

    void PutByte(uint8_t bValue)
    {
        m_out.push_back(bValue);
        if (++m_nBlockBytes == 255)
        {
            m_out[m_nBlockAt] = 255;
            StartBlock();
        }
    }

    std::vector<uint8_t>& m_out;
    uint64_t m_uBits;
    int m_nBits;
    size_t m_nBlockAt;
    int m_nBlockBytes;
};

// The strings in the table, keyed by (prefix code, next index).
class CStringTable
{
  public:
    CStringTable()
    {
        Clear();
    }

    void Clear()
    {
        std::memset(m_keys, 0xFF, sizeof(m_keys));
    }

    // The code of the string, or -1.
    int Find(uint32_t uKey, int& nSlot) const
    {
        nSlot = static_cast<int>((uKey * 2654435761u) >> 19) & (kHashSlots - 1);
        while (m_keys[nSlot] != kEmpty)
        {
            if (m_keys[nSlot] == uKey)
                return m_codes[nSlot];
            nSlot = (nSlot + 1) & (kHashSlots - 1);
        }
        return -1;
    }

    void Add(int nSlot, uint32_t uKey, int nCode)
    {
        m_keys[nSlot] = uKey;
        m_codes[nSlot] = static_cast<uint16_t>(nCode);
    }

  private:
    static const uint32_t kEmpty = 0xFFFFFFFF;
    uint32_t m_keys[kHashSlots];
    uint16_t m_codes[kHashSlots];
};

} // namespace

void AppendLzwImageData(const uint8_t* pIndices, size_t nCount, std::vector<uint8_t>& out)
{
    out.push_back(kMinCodeSize);
    CCodeWriter writer(out);
    int nWidth = kMinCodeSize + 1;
    writer.Write(kClearCode, nWidth);
    if (nCount == 0)
    {
        writer.Write(kEndCode, nWidth);
        writer.Finish();
        return;
    }
    std::unique_ptr<CStringTable> pTable(new CStringTable()); // 48 KB: not on the stack
    int nNext = kFirstCode;
    int nPrefix = pIndices[0];
    for (size_t i = 1; i < nCount; ++i)
    {
        const uint32_t uKey = (static_cast<uint32_t>(nPrefix) << 8) | pIndices[i];
        int nSlot = 0;
        const int nCode = pTable->Find(uKey, nSlot);
        if (nCode >= 0)
        {
            nPrefix = nCode;
            continue;
        }
        writer.Write(nPrefix, nWidth);
        if (nNext < kMaxCodes)
        {
            pTable->Add(nSlot, uKey, nNext++);
            // The reader adds its entry one code later, so it widens after this code.
            if (nNext > (1 << nWidth) && nWidth < kMaxCodeBits)
                ++nWidth;
        }
        else
        {
            writer.Write(kClearCode, nWidth);
            pTable->Clear();
            nNext = kFirstCode;
            nWidth = kMinCodeSize + 1;
        }
        nPrefix = pIndices[i];
    }
    writer.Write(nPrefix, nWidth);
    // The reader adds an entry for that last code too, and may widen before the end code.
    if (nNext == (1 << nWidth) && nWidth < kMaxCodeBits)
        ++nWidth;
    writer.Write(kEndCode, nWidth);
    writer.Finish();
}
