// The LZW coder of GIF89a: codes of up to 12 bits, a clear code whenever the table is full.
#include "host/gif/gif_lzw.h"

#include "host/gif/gif_runs.h"

#include <algorithm>
#include <cstring>

namespace
{

const int kMaxCodes = 4096;
const int kMaxCodeBits = 12;
// Open addressing with room to spare: a full table is half empty, so probes stay short.
const int kHashSlots = 8192;
const uint32_t kEmptyKey = 0xFFFFFFFF;

// Codes packed from the lowest bit up, in sub-blocks of up to 255 bytes.
class CCodeWriter
{
  public:
    explicit CCodeWriter(CGifOutput& out) : m_out(out), m_uBits(0), m_nBits(0), m_nBlockBytes(0) {}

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
        if (m_nBlockBytes > 0)
            PutBlock();
        m_out.Put(0);
    }

  private:
    void PutByte(uint8_t bValue)
    {
        m_block[m_nBlockBytes++] = bValue;
        if (m_nBlockBytes == 255)
            PutBlock();
    }
    void PutBlock()
    {
        m_out.Put(static_cast<uint8_t>(m_nBlockBytes));
        m_out.Put(m_block, static_cast<size_t>(m_nBlockBytes));
        m_nBlockBytes = 0;
    }

    CGifOutput& m_out;
    uint64_t m_uBits;
    int m_nBits;
    uint8_t m_block[255];
    int m_nBlockBytes;
};

} // namespace

// The strings in the table, keyed by (prefix code, next index). Runs of one index, which fill
// most of a dissolve's frames, are also listed by length: the strings of k times one index are
// in the table for k = 1 to some m and for no other k, so a run is matched without a look-up
// per index.
struct CGifLzwCoder::Tables
{
    uint32_t keys[kHashSlots];
    uint16_t codes[kHashSlots];
    uint16_t runLength[kMaxCodes]; // the code's string is one index this many times; 0: not
    uint8_t runIndex[kMaxCodes];
    std::vector<uint16_t> runCodes[256]; // [k - 1]: the code of the run of k times the index

    void Clear(int nClearCode)
    {
        std::memset(keys, 0xFF, sizeof(keys));
        for (int i = 0; i < nClearCode; ++i)
        {
            runLength[i] = 1;
            runIndex[i] = static_cast<uint8_t>(i);
            runCodes[i].assign(1, static_cast<uint16_t>(i));
        }
    }

    // The code of the string, or -1 with the slot where it would go.
    int Find(uint32_t uKey, int& nSlot) const
    {
        nSlot = static_cast<int>((uKey * 2654435761u) >> 19) & (kHashSlots - 1);
        while (keys[nSlot] != kEmptyKey)
        {
            if (keys[nSlot] == uKey)
                return codes[nSlot];
            nSlot = (nSlot + 1) & (kHashSlots - 1);
        }
        return -1;
    }

    void Add(int nSlot, int nPrefix, uint8_t bIndex, int nCode)
    {
        keys[nSlot] = (static_cast<uint32_t>(nPrefix) << 8) | bIndex;
        codes[nSlot] = static_cast<uint16_t>(nCode);
        if (runLength[nPrefix] != 0 && runIndex[nPrefix] == bIndex)
        {
            runLength[nCode] = static_cast<uint16_t>(runLength[nPrefix] + 1);
            runIndex[nCode] = bIndex;
            runCodes[bIndex].push_back(static_cast<uint16_t>(nCode));
        }
        else
            runLength[nCode] = 0;
    }
};

CGifLzwCoder::CGifLzwCoder() : m_pTables(new Tables()) {}

CGifLzwCoder::~CGifLzwCoder() = default;

size_t CGifLzwCoder::GetBytesHeld() const
{
    size_t nBytes = sizeof(Tables);
    for (const std::vector<uint16_t>& codes : m_pTables->runCodes)
        nBytes += codes.capacity() * sizeof(uint16_t);
    return nBytes;
}

void CGifLzwCoder::Write(const uint8_t* pIndices, size_t nCount, int nMinCodeSize, CGifOutput& out)
{
    nMinCodeSize = nMinCodeSize < 2 ? 2 : (nMinCodeSize > 8 ? 8 : nMinCodeSize);
    const int nClearCode = 1 << nMinCodeSize;
    const int nEndCode = nClearCode + 1;
    const int nFirstCode = nClearCode + 2;
    Tables& tables = *m_pTables;
    out.Put(static_cast<uint8_t>(nMinCodeSize));
    CCodeWriter writer(out);
    int nWidth = nMinCodeSize + 1;
    writer.Write(nClearCode, nWidth);
    if (nCount == 0)
    {
        writer.Write(nEndCode, nWidth);
        writer.Finish();
        return;
    }
    tables.Clear(nClearCode);
    int nNext = nFirstCode;
    int nPrefix = pIndices[0];
    size_t i = 1;
    while (i < nCount)
    {
        const uint8_t bIndex = pIndices[i];
        const int nRun = tables.runLength[nPrefix];
        if (nRun != 0 && tables.runIndex[nPrefix] == bIndex)
        {
            // The prefix is a run of this index: lengthen it as far as the table knows runs.
            const std::vector<uint16_t>& runCodes = tables.runCodes[bIndex];
            const size_t nKnown = runCodes.size();
            if (static_cast<size_t>(nRun) < nKnown)
            {
                const size_t nMost = std::min(nKnown - static_cast<size_t>(nRun), nCount - i);
                const size_t nMore = RunLength(pIndices + i, nMost, bIndex);
                nPrefix = runCodes[static_cast<size_t>(nRun) + nMore - 1];
                i += nMore;
                continue;
            }
        }
        const uint32_t uKey = (static_cast<uint32_t>(nPrefix) << 8) | bIndex;
        int nSlot = 0;
        const int nCode = tables.Find(uKey, nSlot);
        if (nCode >= 0)
        {
            nPrefix = nCode;
            ++i;
            continue;
        }
        writer.Write(nPrefix, nWidth);
        if (nNext < kMaxCodes)
        {
            tables.Add(nSlot, nPrefix, bIndex, nNext++);
            // The reader adds its entry one code later, so it widens after this code.
            if (nNext > (1 << nWidth) && nWidth < kMaxCodeBits)
                ++nWidth;
        }
        else
        {
            writer.Write(nClearCode, nWidth);
            tables.Clear(nClearCode);
            nNext = nFirstCode;
            nWidth = nMinCodeSize + 1;
        }
        nPrefix = bIndex;
        ++i;
    }
    writer.Write(nPrefix, nWidth);
    // The reader adds an entry for that last code too, and may widen before the end code.
    if (nNext == (1 << nWidth) && nWidth < kMaxCodeBits)
        ++nWidth;
    writer.Write(nEndCode, nWidth);
    writer.Finish();
}
