// Separable resampling: weights per target column and row, source rows scaled across once each
// and kept in a ring only while the target rows need them.
#include "host/gif/gif_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

const double kLobes = 3.0;
const double kPi = 3.14159265358979323846;

double Lanczos(double x)
{
    x = std::fabs(x);
    if (x >= kLobes)
        return 0.0;
    if (x < 1e-9)
        return 1.0;
    const double dPiX = kPi * x;
    return kLobes * std::sin(dPiX) * std::sin(dPiX / kLobes) / (dPiX * dPiX);
}

// The source positions one target position takes, [nFirst, nFirst + nCount), and their weights
// (summing to 1).
struct Taps
{
    int nFirst;
    int nCount;
    size_t nWeightsAt;
};

void MakeTaps(int nSource, int nTarget, std::vector<Taps>& taps, std::vector<float>& weights)
{
    const double dScale = static_cast<double>(nSource) / nTarget;
    const double dWiden = std::max(dScale, 1.0);
    const double dReach = kLobes * dWiden;
    taps.clear();
    weights.clear();
    for (int t = 0; t < nTarget; ++t)
    {
        // Pixel centres lie at i + 0.5 on both sides.
        const double dCentre = (t + 0.5) * dScale;
        const int nFirst = std::max(0, static_cast<int>(std::floor(dCentre - dReach)));
        const int nLast = std::min(nSource - 1, static_cast<int>(std::ceil(dCentre + dReach)));
        Taps tap = {nFirst, nLast - nFirst + 1, weights.size()};
        double dSum = 0.0;
        for (int i = nFirst; i <= nLast; ++i)
            dSum += Lanczos((i + 0.5 - dCentre) / dWiden);
        for (int i = nFirst; i <= nLast; ++i)
            weights.push_back(static_cast<float>(Lanczos((i + 0.5 - dCentre) / dWiden) / dSum));
        taps.push_back(tap);
    }
}

// The value rounded half away from zero, as lround does, and clamped to a level. Not lroundf
// itself: on the x87 it switches the rounding mode for every value, which took a quarter of a
// large page's GIF, and over three quarters when the linker placed it elsewhere. A value under
// 255 plus a half is exact as a double, and its whole part is read from its bits.
uint32_t Level(float fValue)
{
    if (!(fValue > 0.0f))
        return 0;
    if (fValue >= 255.0f)
        return 255;
    const double dHalfUp = static_cast<double>(fValue) + 0.5;
    uint64_t uBits;
    std::memcpy(&uBits, &dHalfUp, sizeof(uBits));
    const int nExponent = static_cast<int>(uBits >> 52) - 1023;
    if (nExponent < 0)
        return 0;
    const uint64_t uMantissa = (uBits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    return static_cast<uint32_t>(uMantissa >> (52 - nExponent));
}

} // namespace

void ScalePixels(const uint32_t* pSource, int nSourceWidth, int nSourceHeight, uint32_t* pTarget,
                 int nTargetWidth, int nTargetHeight)
{
    if (nSourceWidth < 1 || nSourceHeight < 1 || nTargetWidth < 1 || nTargetHeight < 1)
        return;
    std::vector<Taps> columns, rows;
    std::vector<float> columnWeights, rowWeights;
    MakeTaps(nSourceWidth, nTargetWidth, columns, columnWeights);
    MakeTaps(nSourceHeight, nTargetHeight, rows, rowWeights);
    // The source rows scaled across, in a ring as long as the most rows one target row takes.
    int nRing = 1;
    for (const Taps& tap : rows)
        nRing = std::max(nRing, tap.nCount);
    const size_t nRowValues = static_cast<size_t>(nTargetWidth) * 3;
    std::vector<float> ring(static_cast<size_t>(nRing) * nRowValues);
    std::vector<int> ringRow(static_cast<size_t>(nRing), -1);
    std::vector<float> sum(nRowValues);
    for (int y = 0; y < nTargetHeight; ++y)
    {
        const Taps& rowTap = rows[static_cast<size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = 0; k < rowTap.nCount; ++k)
        {
            const int nRow = rowTap.nFirst + k;
            float* pScaled = &ring[static_cast<size_t>(nRow % nRing) * nRowValues];
            if (ringRow[static_cast<size_t>(nRow % nRing)] != nRow)
            {
                ringRow[static_cast<size_t>(nRow % nRing)] = nRow;
                const uint32_t* pRow = pSource + static_cast<size_t>(nRow) * nSourceWidth;
                for (int x = 0; x < nTargetWidth; ++x)
                {
                    const Taps& tap = columns[static_cast<size_t>(x)];
                    const float* pWeight = &columnWeights[tap.nWeightsAt];
                    float r = 0, g = 0, b = 0;
                    for (int i = 0; i < tap.nCount; ++i)
                    {
                        const uint32_t uPixel = pRow[tap.nFirst + i];
                        r += pWeight[i] * static_cast<float>((uPixel >> 16) & 0xFF);
                        g += pWeight[i] * static_cast<float>((uPixel >> 8) & 0xFF);
                        b += pWeight[i] * static_cast<float>(uPixel & 0xFF);
                    }
                    pScaled[static_cast<size_t>(x) * 3] = r;
                    pScaled[static_cast<size_t>(x) * 3 + 1] = g;
                    pScaled[static_cast<size_t>(x) * 3 + 2] = b;
                }
            }
            const float fWeight = rowWeights[rowTap.nWeightsAt + static_cast<size_t>(k)];
            for (size_t i = 0; i < nRowValues; ++i)
                sum[i] += fWeight * pScaled[i];
        }
        uint32_t* pOut = pTarget + static_cast<size_t>(y) * nTargetWidth;
        for (int x = 0; x < nTargetWidth; ++x)
        {
            const float* pSum = &sum[static_cast<size_t>(x) * 3];
            pOut[x] = (Level(pSum[0]) << 16) | (Level(pSum[1]) << 8) | Level(pSum[2]);
        }
    }
}
