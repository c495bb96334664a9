// The order-statistic index of the positions not yet shown.
#include "dissolve/block_order_index.h"

#include "framework/allocator.h"

#include <cstdint>

namespace
{

const UINT kBitsPerWord = 32;
// The tree counts leaves of this many words, which keeps it small enough for the first-level
// cache; a leaf is searched word by word.
const UINT kWordsPerLeaf = 8;
const UINT kBitsPerLeaf = kBitsPerWord * kWordsPerLeaf;

UINT CountBits(UINT uWord)
{
    uWord = uWord - ((uWord >> 1) & 0x55555555u);
    uWord = (uWord & 0x33333333u) + ((uWord >> 2) & 0x33333333u);
    uWord = (uWord + (uWord >> 4)) & 0x0F0F0F0Fu;
    return (uWord * 0x01010101u) >> 24;
}

// Set bits of each byte value, and the bit number of each of its set bits in order.
struct ByteTables
{
    unsigned char count[256];
    unsigned char select[256][8];
};

constexpr ByteTables MakeByteTables()
{
    ByteTables tables = {};
    for (UINT uByte = 0; uByte < 256; ++uByte)
    {
        UINT uCount = 0;
        for (UINT uBit = 0; uBit < 8; ++uBit)
        {
            if (uByte & (1u << uBit))
                tables.select[uByte][uCount++] = static_cast<unsigned char>(uBit);
        }
        tables.count[uByte] = static_cast<unsigned char>(uCount);
    }
    return tables;
}

constexpr ByteTables kByteTables = MakeByteTables();

// Masks, not branches, in the searches below: which way each step goes is a coin toss that the
// processor cannot predict.

// The bit number of the uRank-th set bit (0-based) of a word that has more than uRank.
UINT SelectBit(UINT uWord, UINT uRank)
{
    UINT uShift = 0;
    UINT uDone = 0;
    for (UINT uByte = 0; uByte < 3; ++uByte)
    {
        UINT uCount = kByteTables.count[(uWord >> (8 * uByte)) & 0xFFu];
        UINT uPast = ~uDone & (0u - static_cast<UINT>(uCount <= uRank));
        uRank -= uCount & uPast;
        uShift += 8 & uPast;
        uDone |= ~uPast;
    }
    return uShift + kByteTables.select[(uWord >> uShift) & 0xFFu][uRank];
}

} // namespace

CBlockOrderIndex::CBlockOrderIndex(INT nCount)
    : m_pTree(nullptr), m_pWords(nullptr), m_uTreeSize(0), m_nRemaining(0)
{
    if (nCount <= 0)
        return;
    UINT uLeaves = (static_cast<UINT>(nCount) + kBitsPerLeaf - 1) / kBitsPerLeaf;
    UINT uWords = uLeaves * kWordsPerLeaf;
    m_uTreeSize = 1;
    while (m_uTreeSize < uLeaves)
        m_uTreeSize <<= 1;
    uint64_t cbIndex = (static_cast<uint64_t>(m_uTreeSize) + 1 + uWords) * sizeof(UINT);
    if (cbIndex > 0xFFFFFFFFu)
        ThrowMemoryException();
    m_pTree = static_cast<UINT*>(AllocateFrameworkMemory(static_cast<size_t>(cbIndex)));
    m_pWords = m_pTree + m_uTreeSize + 1;
    m_nRemaining = nCount;

    // Full words, then one holding only the positions below the count, then empty ones.
    UINT uFullWords = static_cast<UINT>(nCount) / kBitsPerWord;
    for (UINT i = 0; i < uWords; ++i)
        m_pWords[i] = i < uFullWords ? 0xFFFFFFFFu : 0u;
    UINT uLastBits = static_cast<UINT>(nCount) % kBitsPerWord;
    if (uLastBits != 0)
        m_pWords[uFullWords] = (1u << uLastBits) - 1u;

    // Leaf counts into the tree in one pass: each node passes its sum on to its parent.
    m_pTree[0] = 0;
    for (UINT i = 1; i <= m_uTreeSize; ++i)
    {
        UINT uCount = 0;
        for (UINT w = 0; i <= uLeaves && w < kWordsPerLeaf; ++w)
            uCount += CountBits(m_pWords[(i - 1) * kWordsPerLeaf + w]);
        m_pTree[i] = uCount;
    }
    for (UINT i = 1; i <= m_uTreeSize; ++i)
    {
        UINT uParent = i + (i & (0u - i));
        if (uParent <= m_uTreeSize)
            m_pTree[uParent] += m_pTree[i];
    }
}

CBlockOrderIndex::~CBlockOrderIndex()
{
    FreeFrameworkMemory(m_pTree);
}

// One descent by halving steps finds the leaf and, on the way, takes one from every node whose
// range holds it: those are the nodes the descent does not step over.
INT CBlockOrderIndex::TakeAt(INT nRank)
{
    UINT uRank = static_cast<UINT>(nRank);
    UINT uLeaf = 0;
    for (UINT uStep = m_uTreeSize; uStep != 0; uStep >>= 1)
    {
        UINT uNext = uLeaf + uStep;
        UINT uCount = m_pTree[uNext];
        UINT uPast = 0u - static_cast<UINT>(uCount <= uRank);
        uRank -= uCount & uPast;
        uLeaf += uStep & uPast;
        m_pTree[uNext] = uCount - (1u & ~uPast);
    }
    // The word of the leaf that holds it; the counts do not depend on one another.
    const UINT* pLeaf = m_pWords + uLeaf * kWordsPerLeaf;
    UINT counts[kWordsPerLeaf];
    for (UINT w = 0; w < kWordsPerLeaf; ++w)
        counts[w] = CountBits(pLeaf[w]);
    UINT uWord = uLeaf * kWordsPerLeaf;
    UINT uDone = 0;
    for (UINT w = 0; w + 1 < kWordsPerLeaf; ++w)
    {
        UINT uPast = ~uDone & (0u - static_cast<UINT>(counts[w] <= uRank));
        uRank -= counts[w] & uPast;
        uWord += 1 & uPast;
        uDone |= ~uPast;
    }
    UINT uBit = SelectBit(m_pWords[uWord], uRank);
    m_pWords[uWord] &= ~(1u << uBit);
    --m_nRemaining;
    return static_cast<INT>(uWord * kBitsPerWord + uBit);
}
