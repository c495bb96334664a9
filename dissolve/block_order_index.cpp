// The order-statistic index of the positions not yet shown.
#include "dissolve/block_order_index.h"

#include "framework/allocator.h"

#include <cstdint>

namespace
{

const UINT kBitsPerWord = 32;
// Children per node: eight counts are compared at once rather than one by one, and five levels
// cover a 3840x2160 grid of 4-pixel blocks. Wider nodes measured slower: every position taken
// lowers the counts of all the later children of each node on its way.
const UINT kFanOut = 8;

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

// The bit number of the uRank-th set bit (0-based) of a word that has more than uRank. The
// byte counts do not depend on the rank, so only the three compares wait for it.
UINT SelectBit(UINT uWord, UINT uRank)
{
    UINT uCount0 = kByteTables.count[uWord & 0xFFu];
    UINT uCount1 = kByteTables.count[(uWord >> 8) & 0xFFu];
    UINT uCount2 = kByteTables.count[(uWord >> 16) & 0xFFu];
    // All ones when the rank lies past the first one, two or three bytes.
    UINT uPast1 = 0u - static_cast<UINT>(uCount0 <= uRank);
    UINT uPast2 = 0u - static_cast<UINT>(uCount0 + uCount1 <= uRank);
    UINT uPast3 = 0u - static_cast<UINT>(uCount0 + uCount1 + uCount2 <= uRank);
    UINT uByte = (uPast1 & 1u) + (uPast2 & 1u) + (uPast3 & 1u);
    uRank -= (uCount0 & uPast1) + (uCount1 & uPast2) + (uCount2 & uPast3);
    return 8 * uByte + kByteTables.select[(uWord >> (8 * uByte)) & 0xFFu][uRank];
}

UINT DivideRoundingUp(UINT uCount, UINT uBy)
{
    return uCount / uBy + (uCount % uBy != 0 ? 1 : 0);
}

// For each child of the node whose range starts at nFirst, what lies before it: the part of its
// range below the count, as every position below it is present at first.
void FillStarts(INT* pStarts, uint64_t nPositions, uint64_t nFirst, uint64_t nChildSpan)
{
    uint64_t nInNode = nPositions > nFirst ? nPositions - nFirst : 0;
    for (UINT uChild = 0; uChild < kFanOut; ++uChild)
    {
        uint64_t nBefore = uChild * nChildSpan;
        pStarts[uChild] = static_cast<INT>(nBefore < nInNode ? nBefore : nInNode);
    }
}

// The child of a node that holds the nRank-th of its positions, that rank made relative to the
// child, and the position taken: the child is the last one with no more than the rank before
// it, and every later child has one fewer before it. Counts and ranks stay below 2^31, so the
// compares are signed ones, which the processor does in one step.
UINT TakeFromNode(INT* pStarts, INT& nRank)
{
    UINT uAtOrBelow = 0;
    for (UINT uChild = 0; uChild < kFanOut; ++uChild)
        uAtOrBelow += static_cast<UINT>(pStarts[uChild] <= nRank);
    UINT uChosen = uAtOrBelow - 1;
    nRank -= pStarts[uChosen];
    for (UINT uChild = 0; uChild < kFanOut; ++uChild)
        pStarts[uChild] -= static_cast<INT>(uChild > uChosen);
    return uChosen;
}

} // namespace

CBlockOrderIndex::CBlockOrderIndex() : m_pWords(nullptr), m_levels(), m_uLevels(0), m_nRemaining(0)
{
}

// The nodes of each level over the words of nCount (>= 1) positions, up to a single root; the
// words, padded to fill the lowest level's nodes, then the levels from the lowest up, in UINTs.
uint64_t CBlockOrderIndex::Lay(INT nCount, UINT* pLevelNodes, UINT* puLevels)
{
    UINT uLevels = 0;
    UINT uChildren = DivideRoundingUp(static_cast<UINT>(nCount), kBitsPerWord);
    do
    {
        uChildren = DivideRoundingUp(uChildren, kFanOut);
        pLevelNodes[uLevels++] = uChildren;
    } while (uChildren > 1);
    *puLevels = uLevels;

    uint64_t nUints = static_cast<uint64_t>(pLevelNodes[0]) * kFanOut;
    for (UINT uLevel = 0; uLevel < uLevels; ++uLevel)
        nUints += static_cast<uint64_t>(pLevelNodes[uLevel]) * kFanOut;
    return nUints;
}

size_t CBlockOrderIndex::GetStorageBytes(INT nCount)
{
    if (nCount <= 0)
        return 0;
    UINT levelNodes[kMaxLevels];
    UINT uLevels = 0;
    // At most 575,218,848 bytes (at nCount = INT_MAX), so the size always fits in 32 bits.
    return static_cast<size_t>(Lay(nCount, levelNodes, &uLevels) * sizeof(UINT));
}

BOOL CBlockOrderIndex::Create(INT nCount)
{
    if (nCount <= 0)
        return TRUE;
    const uint64_t nPositions = static_cast<uint64_t>(nCount);

    UINT levelNodes[kMaxLevels];
    UINT uLevels = 0;
    const uint64_t nUints = Lay(nCount, levelNodes, &uLevels);
    const UINT uWords = levelNodes[0] * kFanOut;
    m_pWords =
        static_cast<UINT*>(AllocateFrameworkMemory(static_cast<size_t>(nUints * sizeof(UINT))));
    if (m_pWords == nullptr)
        return FALSE;
    m_uLevels = uLevels;
    m_nRemaining = nCount;

    // Full words, then one holding only the positions below the count, then empty ones.
    UINT uFullWords = static_cast<UINT>(nCount) / kBitsPerWord;
    for (UINT i = 0; i < uWords; ++i)
        m_pWords[i] = i < uFullWords ? 0xFFFFFFFFu : 0u;
    UINT uLastBits = static_cast<UINT>(nCount) % kBitsPerWord;
    if (uLastBits != 0)
        m_pWords[uFullWords] = (1u << uLastBits) - 1u;

    INT* pNext = reinterpret_cast<INT*>(m_pWords + uWords);
    uint64_t nChildSpan = kBitsPerWord;
    for (UINT uLevel = 0; uLevel < m_uLevels; ++uLevel)
    {
        m_levels[uLevel] = pNext;
        for (UINT uNode = 0; uNode < levelNodes[uLevel]; ++uNode)
            FillStarts(pNext + uNode * kFanOut, nPositions, uNode * kFanOut * nChildSpan,
                       nChildSpan);
        pNext += static_cast<size_t>(levelNodes[uLevel]) * kFanOut;
        nChildSpan *= kFanOut;
    }
    return TRUE;
}

CBlockOrderIndex::~CBlockOrderIndex()
{
    FreeFrameworkMemory(m_pWords);
}

INT CBlockOrderIndex::TakeAt(INT nRank)
{
    UINT uNode = 0;
    for (UINT uLevel = m_uLevels; uLevel-- > 0;)
        uNode = uNode * kFanOut + TakeFromNode(m_levels[uLevel] + uNode * kFanOut, nRank);
    // uNode is now a word.
    UINT uBit = SelectBit(m_pWords[uNode], static_cast<UINT>(nRank));
    m_pWords[uNode] &= ~(1u << uBit);
    --m_nRemaining;
    return static_cast<INT>(uNode * kBitsPerWord + uBit);
}
