// Indexing pixels by their palette: exact look-ups, or error diffusion.
#include "host/gif/gif_dither.h"

#include "host/gif/gif_colour_set.h"

#include <cmath>
#include <vector>

namespace
{

int Red(uint32_t uColour)
{
    return static_cast<int>((uColour >> 16) & 0xFF);
}
int Green(uint32_t uColour)
{
    return static_cast<int>((uColour >> 8) & 0xFF);
}
int Blue(uint32_t uColour)
{
    return static_cast<int>(uColour & 0xFF);
}

int Square(int n)
{
    return n * n;
}

// The nearest palette colour to any colour. The colours are cut into cells of 4 levels a
// primary; each cell, when first asked, lists the entries that can be nearest to some colour in
// it, so that a look-up compares a handful of entries rather than the whole palette.
class CNearestColour
{
  public:
    explicit CNearestColour(const GifPalette& palette)
        : m_palette(palette), m_starts(kCells, kUnknown), m_counts(kCells, 0)
    {
    }

    uint8_t Find(int r, int g, int b)
    {
        const size_t nCell = (static_cast<size_t>(r >> kShift) << (2 * kCellBits)) |
                             (static_cast<size_t>(g >> kShift) << kCellBits) |
                             static_cast<size_t>(b >> kShift);
        if (m_starts[nCell] == kUnknown)
            ListCandidates(nCell);
        const uint8_t* pCandidate = &m_candidates[m_starts[nCell]];
        const uint8_t* pEnd = pCandidate + m_counts[nCell] + 1;
        uint8_t bBest = *pCandidate;
        int nBest = Distance(r, g, b, m_palette.colours[bBest]);
        for (++pCandidate; pCandidate < pEnd; ++pCandidate)
        {
            const int nDistance = Distance(r, g, b, m_palette.colours[*pCandidate]);
            if (nDistance < nBest)
            {
                nBest = nDistance;
                bBest = *pCandidate;
            }
        }
        return bBest;
    }

  private:
    static constexpr int kCellBits = 6;
    static constexpr int kShift = 8 - kCellBits;
    static constexpr size_t kCells = size_t{1} << (3 * kCellBits);
    static constexpr uint32_t kUnknown = 0xFFFFFFFF;

    static int Distance(int r, int g, int b, uint32_t uColour)
    {
        return Square(r - Red(uColour)) + Square(g - Green(uColour)) + Square(b - Blue(uColour));
    }

    // The entries within the nearest one's distance of the cell's centre plus the cell's
    // diagonal: by the triangle inequality no other can be nearest to a colour inside it.
    void ListCandidates(size_t nCell)
    {
        const int nHalf = 1 << (kShift - 1);
        // Doubled coordinates keep the centre, which lies between levels, whole.
        const int r2 =
            static_cast<int>(nCell >> (2 * kCellBits)) * 2 * (1 << kShift) + 2 * nHalf - 1;
        const int g2 =
            static_cast<int>((nCell >> kCellBits) & ((1 << kCellBits) - 1)) * 2 * (1 << kShift) +
            2 * nHalf - 1;
        const int b2 =
            static_cast<int>(nCell & ((1 << kCellBits) - 1)) * 2 * (1 << kShift) + 2 * nHalf - 1;
        std::vector<double> distances(static_cast<size_t>(m_palette.nColours));
        double dNearest = -1;
        for (int i = 0; i < m_palette.nColours; ++i)
        {
            const uint32_t uColour = m_palette.colours[i];
            const double d = std::sqrt(static_cast<double>(Square(r2 - 2 * Red(uColour)) +
                                                           Square(g2 - 2 * Green(uColour)) +
                                                           Square(b2 - 2 * Blue(uColour)))) /
                             2.0;
            distances[static_cast<size_t>(i)] = d;
            if (dNearest < 0 || d < dNearest)
                dNearest = d;
        }
        // The cell's half diagonal, twice: to the colour and back.
        const double dReach = dNearest + 2.0 * std::sqrt(3.0) * (nHalf - 0.5) + 1e-9;
        const size_t nStart = m_candidates.size();
        for (int i = 0; i < m_palette.nColours && m_candidates.size() - nStart < 256; ++i)
            if (distances[static_cast<size_t>(i)] <= dReach)
                m_candidates.push_back(static_cast<uint8_t>(i));
        m_starts[nCell] = static_cast<uint32_t>(nStart);
        m_counts[nCell] = static_cast<uint8_t>(m_candidates.size() - nStart - 1);
    }

    const GifPalette& m_palette;
    std::vector<uint32_t> m_starts; // per cell, where its list starts in m_candidates
    std::vector<uint8_t> m_counts;  // and its length - 1
    std::vector<uint8_t> m_candidates;
};

void IndexExactly(const uint32_t* pPixels, size_t nPixels, const GifPalette& palette,
                  uint8_t* pIndices)
{
    CGifColourSet set;
    for (int i = 0; i < palette.nColours; ++i)
        set.Add(palette.colours[i], i);
    CNearestColour nearest(palette);
    uint32_t uLast = 0;
    uint8_t bLast = 0;
    for (size_t i = 0; i < nPixels; ++i)
    {
        const uint32_t uColour = pPixels[i] & 0x00FFFFFF;
        if (i == 0 || uColour != uLast)
        {
            const int nIndex = set.Find(uColour);
            // A colour the palette was not made from still gets its nearest.
            bLast = nIndex >= 0 ? static_cast<uint8_t>(nIndex)
                                : nearest.Find(Red(uColour), Green(uColour), Blue(uColour));
            uLast = uColour;
        }
        pIndices[i] = bLast;
    }
}

int Clamp(int nValue)
{
    return nValue < 0 ? 0 : (nValue > 255 ? 255 : nValue);
}

void Diffuse(const uint32_t* pPixels, int nWidth, int nHeight, const GifPalette& palette,
             uint8_t* pIndices)
{
    CNearestColour nearest(palette);
    // Errors in sixteenths, for this row and the next, with a column of margin on each side.
    const size_t nColumns = static_cast<size_t>(nWidth) + 2;
    std::vector<int> thisRow(nColumns * 3, 0), nextRow(nColumns * 3, 0);
    for (int y = 0; y < nHeight; ++y)
    {
        const bool bForward = y % 2 == 0;
        const int nStep = bForward ? 1 : -1;
        const uint32_t* pRow = pPixels + static_cast<size_t>(y) * nWidth;
        uint8_t* pOut = pIndices + static_cast<size_t>(y) * nWidth;
        for (int n = 0; n < nWidth; ++n)
        {
            const int x = bForward ? n : nWidth - 1 - n;
            int* pHere = &thisRow[static_cast<size_t>(x + 1) * 3];
            const uint32_t uColour = pRow[x];
            const int want[3] = {Clamp(Red(uColour) + ((pHere[0] + 8) >> 4)),
                                 Clamp(Green(uColour) + ((pHere[1] + 8) >> 4)),
                                 Clamp(Blue(uColour) + ((pHere[2] + 8) >> 4))};
            const uint8_t bIndex = nearest.Find(want[0], want[1], want[2]);
            pOut[x] = bIndex;
            const uint32_t uGot = palette.colours[bIndex];
            const int got[3] = {Red(uGot), Green(uGot), Blue(uGot)};
            int* pAhead = pHere + 3 * nStep;
            int* pBelow = &nextRow[static_cast<size_t>(x + 1) * 3];
            for (int c = 0; c < 3; ++c)
            {
                const int nError = want[c] - got[c];
                pAhead[c] += 7 * nError;
                pBelow[c - 3 * nStep] += 3 * nError;
                pBelow[c] += 5 * nError;
                pBelow[c + 3 * nStep] += nError;
            }
        }
        thisRow.swap(nextRow);
        std::fill(nextRow.begin(), nextRow.end(), 0);
    }
}

} // namespace

void IndexPixels(const uint32_t* pPixels, int nWidth, int nHeight, const GifPalette& palette,
                 uint8_t* pIndices)
{
    if (nWidth <= 0 || nHeight <= 0 || palette.nColours <= 0)
        return;
    const size_t nPixels = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    if (palette.bExact)
        IndexExactly(pPixels, nPixels, palette, pIndices);
    else
        Diffuse(pPixels, nWidth, nHeight, palette, pIndices);
}
