// The GIF's palette: the pages' own colours, or a median cut of their 15-bit histogram.
#include "host/gif_palette.h"

#include <algorithm>

namespace
{

const size_t kBins = 1 << 15;

struct Box
{
    int lo[3], hi[3]; // 5-bit bounds per channel (red, green, blue), inclusive
    uint64_t uCount;
};

int Channel(size_t nBin, int nChannel)
{
    return static_cast<int>((nBin >> (10 - 5 * nChannel)) & 31);
}

size_t BinOf(int r, int g, int b)
{
    return (static_cast<size_t>(r) << 10) | (static_cast<size_t>(g) << 5) | static_cast<size_t>(b);
}

// Calls fnVisit(nBin, rgb) for every bin inside the box, rgb its three 5-bit channels.
template <typename FNVISIT> void ForEachBin(const Box& box, FNVISIT fnVisit)
{
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b)
            {
                const int rgb[3] = {r, g, b};
                fnVisit(BinOf(r, g, b), rgb);
            }
}

// Shrinks the box to the bins it holds that are not empty, and counts them.
void Fit(Box& box, const std::vector<uint64_t>& counts)
{
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    uint64_t uCount = 0;
    ForEachBin(box,
               [&](size_t nBin, const int(&rgb)[3])
               {
                   const uint64_t uBin = counts[nBin];
                   if (uBin == 0)
                       return;
                   uCount += uBin;
                   for (int c = 0; c < 3; ++c)
                   {
                       lo[c] = std::min(lo[c], rgb[c]);
                       hi[c] = std::max(hi[c], rgb[c]);
                   }
               });
    for (int c = 0; c < 3; ++c)
    {
        box.lo[c] = lo[c];
        box.hi[c] = hi[c];
    }
    box.uCount = uCount;
}

int LongestSide(const Box& box)
{
    int nBest = 0;
    for (int c = 1; c < 3; ++c)
        if (box.hi[c] - box.lo[c] > box.hi[nBest] - box.lo[nBest])
            nBest = c;
    return nBest;
}

// Splits at the median of the pixels along the longest side; false when the box is one bin.
bool Split(Box& box, Box& other, const std::vector<uint64_t>& counts)
{
    const int c = LongestSide(box);
    if (box.hi[c] == box.lo[c])
        return false;
    std::vector<uint64_t> slices(32, 0);
    ForEachBin(box, [&](size_t nBin, const int(&rgb)[3]) { slices[rgb[c]] += counts[nBin]; });
    uint64_t uBelow = 0;
    int nCut = box.lo[c];
    while (nCut < box.hi[c] - 1 && (uBelow + slices[nCut]) * 2 < box.uCount)
        uBelow += slices[nCut++];
    other = box;
    box.hi[c] = nCut;
    other.lo[c] = nCut + 1;
    Fit(box, counts);
    Fit(other, counts);
    return true;
}

int Distance(uint32_t a, uint32_t b)
{
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

} // namespace

void CGifPalette::Build(const uint32_t* pFirst, const uint32_t* pSecond, size_t nPixels)
{
    std::fill(std::begin(m_colours), std::end(m_colours), 0);
    m_nColours = 0;
    m_bExact = true;
    m_slots.assign(kSlots, ColourSlot{kEmptyKey, 0});
    m_nSlotsUsed = 0;
    m_binIndex.clear();
    if (TryExact(pFirst, nPixels) && TryExact(pSecond, nPixels))
        return;
    m_bExact = false;
    m_nColours = 0;
    MedianCut(pFirst, pSecond, nPixels);
}

bool CGifPalette::TryExact(const uint32_t* pPixels, size_t nPixels)
{
    uint32_t uLast = kEmptyKey; // pages repeat colours along their rows
    for (size_t i = 0; i < nPixels; ++i)
    {
        const uint32_t uColour = pPixels[i] & 0x00FFFFFF;
        if (uColour == uLast)
            continue;
        uLast = uColour;
        size_t nSlot = Slot(uColour);
        while (m_slots[nSlot].uKey != kEmptyKey && m_slots[nSlot].uKey != uColour)
            nSlot = (nSlot + 1) & (kSlots - 1);
        if (m_slots[nSlot].uKey == uColour)
            continue;
        if (m_nColours == kColours)
            return false;
        m_slots[nSlot] = {uColour, static_cast<uint8_t>(m_nColours)};
        ++m_nSlotsUsed;
        m_colours[m_nColours++] = uColour;
    }
    return true;
}

void CGifPalette::MedianCut(const uint32_t* pFirst, const uint32_t* pSecond, size_t nPixels)
{
    std::vector<uint64_t> counts(kBins, 0);
    std::vector<uint64_t> sums(kBins * 3, 0);
    for (const uint32_t* pPage : {pFirst, pSecond})
        for (size_t i = 0; i < nPixels; ++i)
        {
            const uint32_t uColour = pPage[i];
            const size_t nBin = Bin(uColour);
            ++counts[nBin];
            sums[nBin * 3] += (uColour >> 16) & 0xFF;
            sums[nBin * 3 + 1] += (uColour >> 8) & 0xFF;
            sums[nBin * 3 + 2] += uColour & 0xFF;
        }
    std::vector<Box> boxes(1, Box{{0, 0, 0}, {31, 31, 31}, 0});
    Fit(boxes[0], counts);
    while (boxes.size() < static_cast<size_t>(kColours))
    {
        // The box with the most pixels for its size goes first, so no large area keeps one colour.
        size_t nBest = boxes.size();
        uint64_t uBestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const int c = LongestSide(boxes[i]);
            const uint64_t uScore =
                boxes[i].uCount * static_cast<uint64_t>(boxes[i].hi[c] - boxes[i].lo[c]);
            if (uScore > uBestScore)
            {
                uBestScore = uScore;
                nBest = i;
            }
        }
        Box other;
        if (nBest == boxes.size() || !Split(boxes[nBest], other, counts))
            break;
        boxes.push_back(other);
    }
    m_binIndex.assign(kBins, 0);
    for (const Box& box : boxes)
    {
        uint64_t uSum[3] = {0, 0, 0};
        ForEachBin(box,
                   [&](size_t nBin, const int(&)[3])
                   {
                       for (int c = 0; c < 3; ++c)
                           uSum[c] += sums[nBin * 3 + c];
                   });
        const uint64_t uCount = box.uCount > 0 ? box.uCount : 1;
        m_colours[m_nColours++] = static_cast<uint32_t>(
            ((uSum[0] / uCount) << 16) | ((uSum[1] / uCount) << 8) | (uSum[2] / uCount));
    }
    // Every bin, seen or not, to its nearest entry: a copy from elsewhere may bring any colour.
    for (size_t nBin = 0; nBin < kBins; ++nBin)
    {
        const uint32_t uCentre = (static_cast<uint32_t>(Channel(nBin, 0) * 8 + 4) << 16) |
                                 (static_cast<uint32_t>(Channel(nBin, 1) * 8 + 4) << 8) |
                                 static_cast<uint32_t>(Channel(nBin, 2) * 8 + 4);
        m_binIndex[nBin] = Nearest(uCentre);
    }
    // Bins of the pages keep the entry of their own box.
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        ForEachBin(boxes[i],
                   [&](size_t nBin, const int(&)[3])
                   {
                       if (counts[nBin] != 0)
                           m_binIndex[nBin] = static_cast<uint8_t>(i);
                   });
    }
}

uint8_t CGifPalette::Nearest(uint32_t uColour) const
{
    int nBest = 0;
    int nBestDistance = Distance(uColour, m_colours[0]);
    for (int i = 1; i < m_nColours; ++i)
    {
        const int nDistance = Distance(uColour, m_colours[i]);
        if (nDistance < nBestDistance)
        {
            nBestDistance = nDistance;
            nBest = i;
        }
    }
    return static_cast<uint8_t>(nBest);
}

uint8_t CGifPalette::AddNearest(uint32_t uColour, size_t nFreeSlot)
{
    // Only a copy from outside the pages brings a colour they do not hold; a few are kept.
    const uint8_t bIndex = Nearest(uColour);
    if (m_nSlotsUsed < kSlots / 2)
    {
        m_slots[nFreeSlot] = {uColour, bIndex};
        ++m_nSlotsUsed;
    }
    return bIndex;
}
