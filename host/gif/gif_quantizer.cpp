// Variance-based median cut over the picture's colours, with its extremes kept.
#include "host/gif/gif_quantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{

// Beyond this many distinct colours, neighbouring ones are merged (a bit less per primary), which
// bounds the work and memory for a photograph of any size.
const size_t kMostPoints = size_t{1} << 18;

// The pixels of one colour, or of a few merged ones.
struct Point
{
    double sum[3];
    double dWeight;
    float mean[3];
};

// Distinct colours, keyed by the colour with its lowest bits dropped.
class CPointTable
{
  public:
    CPointTable() : m_nDropped(0), m_keys(kSlots, kEmpty), m_indices(kSlots, 0) {}

    void Add(uint32_t uColour, double dWeight)
    {
        const uint32_t uKey = Key(uColour);
        size_t n = Home(uKey);
        while (m_keys[n] != kEmpty && m_keys[n] != uKey)
            n = (n + 1) & (kSlots - 1);
        if (m_keys[n] == kEmpty)
        {
            if (m_points.size() == kMostPoints)
            {
                Coarsen();
                Add(uColour, dWeight);
                return;
            }
            m_keys[n] = uKey;
            m_indices[n] = static_cast<uint32_t>(m_points.size());
            m_points.push_back(Point{{0, 0, 0}, 0, {0, 0, 0}});
        }
        Point& point = m_points[m_indices[n]];
        point.sum[0] += dWeight * ((uColour >> 16) & 0xFF);
        point.sum[1] += dWeight * ((uColour >> 8) & 0xFF);
        point.sum[2] += dWeight * (uColour & 0xFF);
        point.dWeight += dWeight;
    }

    std::vector<Point>& Finish()
    {
        for (Point& point : m_points)
            for (int c = 0; c < 3; ++c)
                point.mean[c] = static_cast<float>(point.sum[c] / point.dWeight);
        return m_points;
    }

  private:
    static constexpr size_t kSlots = kMostPoints * 2;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;

    uint32_t Key(uint32_t uColour) const
    {
        const uint32_t uKeep = (0xFFu << m_nDropped) & 0xFF;
        return uColour & ((uKeep << 16) | (uKeep << 8) | uKeep);
    }
    static size_t Home(uint32_t uKey)
    {
        return (uKey * 2654435761u) >> (32 - 19);
    }

    // Merges the points that agree once one more bit of each primary is dropped.
    void Coarsen()
    {
        ++m_nDropped;
        std::vector<Point> points;
        points.swap(m_points);
        std::fill(m_keys.begin(), m_keys.end(), kEmpty);
        for (const Point& point : points)
        {
            const uint32_t uColour = (static_cast<uint32_t>(point.sum[0] / point.dWeight) << 16) |
                                     (static_cast<uint32_t>(point.sum[1] / point.dWeight) << 8) |
                                     static_cast<uint32_t>(point.sum[2] / point.dWeight);
            const uint32_t uKey = Key(uColour);
            size_t n = Home(uKey);
            while (m_keys[n] != kEmpty && m_keys[n] != uKey)
                n = (n + 1) & (kSlots - 1);
            if (m_keys[n] == kEmpty)
            {
                m_keys[n] = uKey;
                m_indices[n] = static_cast<uint32_t>(m_points.size());
                m_points.push_back(Point{{0, 0, 0}, 0, {0, 0, 0}});
            }
            Point& merged = m_points[m_indices[n]];
            for (int c = 0; c < 3; ++c)
                merged.sum[c] += point.sum[c];
            merged.dWeight += point.dWeight;
        }
    }

    int m_nDropped;
    std::vector<uint32_t> m_keys;
    std::vector<uint32_t> m_indices;
    std::vector<Point> m_points;
};

// Points [nBegin, nEnd) and their squared error about their mean.
struct Box
{
    size_t nBegin, nEnd;
    double dError;
};

struct Moments
{
    double dWeight = 0, sum[3] = {0, 0, 0}, dSquares = 0;

    void Add(const Point& point)
    {
        dWeight += point.dWeight;
        for (int c = 0; c < 3; ++c)
        {
            sum[c] += point.sum[c];
            dSquares += point.sum[c] * point.mean[c];
        }
    }
    double Error() const
    {
        if (dWeight <= 0)
            return 0;
        return dSquares - (sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]) / dWeight;
    }
};

double ErrorOf(const std::vector<Point>& points, size_t nBegin, size_t nEnd)
{
    Moments moments;
    for (size_t i = nBegin; i < nEnd; ++i)
        moments.Add(points[i]);
    return moments.Error();
}

// Sorts the box along its widest primary and cuts it where the two halves' error is least;
// false when its points all lie at one place on that primary.
bool Split(std::vector<Point>& points, Box& box, Box& other)
{
    double lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    Moments whole;
    for (size_t i = box.nBegin; i < box.nEnd; ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            lo[c] = std::min<double>(lo[c], points[i].mean[c]);
            hi[c] = std::max<double>(hi[c], points[i].mean[c]);
        }
        whole.Add(points[i]);
    }
    // The primary along which the pixels spread most.
    double spread[3] = {0, 0, 0};
    for (size_t i = box.nBegin; i < box.nEnd; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const double d = points[i].mean[c] - whole.sum[c] / whole.dWeight;
            spread[c] += points[i].dWeight * d * d;
        }
    const int nAxis = static_cast<int>(std::max_element(spread, spread + 3) - spread);
    if (hi[nAxis] <= lo[nAxis])
        return false;
    std::sort(points.begin() + static_cast<std::ptrdiff_t>(box.nBegin),
              points.begin() + static_cast<std::ptrdiff_t>(box.nEnd),
              [nAxis](const Point& a, const Point& b) { return a.mean[nAxis] < b.mean[nAxis]; });
    Moments below;
    double dBest = -1;
    size_t nCut = box.nBegin;
    for (size_t i = box.nBegin; i + 1 < box.nEnd; ++i)
    {
        below.Add(points[i]);
        if (points[i].mean[nAxis] == points[i + 1].mean[nAxis])
            continue;
        Moments above;
        above.dWeight = whole.dWeight - below.dWeight;
        above.dSquares = whole.dSquares - below.dSquares;
        for (int c = 0; c < 3; ++c)
            above.sum[c] = whole.sum[c] - below.sum[c];
        const double dError = below.Error() + above.Error();
        if (dBest < 0 || dError < dBest)
        {
            dBest = dError;
            nCut = i + 1;
        }
    }
    if (nCut == box.nBegin)
        return false;
    other = {nCut, box.nEnd, ErrorOf(points, nCut, box.nEnd)};
    box = {box.nBegin, nCut, ErrorOf(points, box.nBegin, nCut)};
    return true;
}

uint32_t PackColour(const double (&colour)[3])
{
    uint32_t uColour = 0;
    for (int c = 0; c < 3; ++c)
    {
        const long lValue = std::lround(colour[c]);
        uColour =
            (uColour << 8) | static_cast<uint32_t>(lValue < 0 ? 0 : (lValue > 255 ? 255 : lValue));
    }
    return uColour;
}

// The colours farthest out along each of the 26 directions of a cube's faces, edges and
// corners: a dither reaches a colour only between palette entries, so the palette keeps the
// picture's extremes, which the boxes' means would pull inwards.
std::vector<std::array<double, 3>> Extremes(const std::vector<Point>& points)
{
    std::vector<std::array<double, 3>> extremes;
    for (int r = -1; r <= 1; ++r)
        for (int g = -1; g <= 1; ++g)
            for (int b = -1; b <= 1; ++b)
            {
                if (r == 0 && g == 0 && b == 0)
                    continue;
                size_t nBest = 0;
                double dBest = 0;
                for (size_t i = 0; i < points.size(); ++i)
                {
                    const double d =
                        r * points[i].mean[0] + g * points[i].mean[1] + b * points[i].mean[2];
                    if (i == 0 || d > dBest)
                    {
                        dBest = d;
                        nBest = i;
                    }
                }
                const std::array<double, 3> colour = {points[nBest].mean[0], points[nBest].mean[1],
                                                      points[nBest].mean[2]};
                if (std::find(extremes.begin(), extremes.end(), colour) == extremes.end())
                    extremes.push_back(colour);
            }
    return extremes;
}

} // namespace

int QuantizeColours(const uint32_t* pPixels, size_t nPixels, int nColours, uint32_t* pColours)
{
    nColours = nColours < 1 ? 1 : (nColours > 256 ? 256 : nColours);
    if (nPixels == 0)
    {
        pColours[0] = 0;
        return 1;
    }
    CPointTable table;
    size_t nRun = 0;
    for (size_t i = 0; i < nPixels; ++i)
    {
        ++nRun;
        // Runs of one colour are counted once.
        if (i + 1 < nPixels && ((pPixels[i + 1] ^ pPixels[i]) & 0x00FFFFFF) == 0)
            continue;
        table.Add(pPixels[i] & 0x00FFFFFF, static_cast<double>(nRun));
        nRun = 0;
    }
    std::vector<Point>& points = table.Finish();

    // A few entries for the extremes, when the picture has enough colours to need them all.
    std::vector<std::array<double, 3>> extremes;
    if (nColours >= 64)
        extremes = Extremes(points);
    std::vector<Box> boxes{{0, points.size(), ErrorOf(points, 0, points.size())}};
    std::vector<bool> final(1, false);
    while (boxes.size() + extremes.size() < static_cast<size_t>(nColours))
    {
        size_t nWorst = boxes.size();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (!final[i] && boxes[i].nEnd - boxes[i].nBegin > 1 &&
                (nWorst == boxes.size() || boxes[i].dError > boxes[nWorst].dError))
                nWorst = i;
        if (nWorst == boxes.size())
            break;
        Box other;
        if (!Split(points, boxes[nWorst], other))
        {
            final[nWorst] = true;
            continue;
        }
        boxes.push_back(other);
        final.push_back(false);
    }

    std::vector<std::array<double, 3>> colours;
    for (const Box& box : boxes)
    {
        Moments moments;
        for (size_t i = box.nBegin; i < box.nEnd; ++i)
            moments.Add(points[i]);
        colours.push_back({moments.sum[0] / moments.dWeight, moments.sum[1] / moments.dWeight,
                           moments.sum[2] / moments.dWeight});
    }
    colours.insert(colours.end(), extremes.begin(), extremes.end());
    for (size_t k = 0; k < colours.size(); ++k)
    {
        const double colour[3] = {colours[k][0], colours[k][1], colours[k][2]};
        pColours[k] = PackColour(colour);
    }
    return static_cast<int>(colours.size());
}
