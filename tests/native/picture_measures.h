// Measures of how close one picture is to another, for the tests of quantizing and scaling.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// The picture blurred by a Gaussian of the given sigma, per primary, edges repeated: what the eye
// sees of a dither's grain from a little way off.
inline std::vector<double> Blurred(const std::vector<uint32_t>& picture, int nWidth, int nHeight,
                                   double dSigma)
{
    const int nRadius = static_cast<int>(std::ceil(3 * dSigma));
    std::vector<double> kernel(static_cast<size_t>(2 * nRadius + 1));
    double dSum = 0;
    for (int i = -nRadius; i <= nRadius; ++i)
        dSum += kernel[static_cast<size_t>(i + nRadius)] = std::exp(-i * i / (2 * dSigma * dSigma));
    for (double& dWeight : kernel)
        dWeight /= dSum;
    const size_t nPixels = picture.size();
    std::vector<double> levels(nPixels * 3), across(nPixels * 3), blurred(nPixels * 3);
    for (size_t i = 0; i < nPixels; ++i)
        for (int c = 0; c < 3; ++c)
            levels[i * 3 + c] = (picture[i] >> (16 - 8 * c)) & 0xFF;
    const auto At = [](int n, int nLimit) { return n < 0 ? 0 : (n >= nLimit ? nLimit - 1 : n); };
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double dValue = 0;
                for (int i = -nRadius; i <= nRadius; ++i)
                    dValue += kernel[static_cast<size_t>(i + nRadius)] *
                              levels[(static_cast<size_t>(y) * nWidth + At(x + i, nWidth)) * 3 + c];
                across[(static_cast<size_t>(y) * nWidth + x) * 3 + c] = dValue;
            }
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double dValue = 0;
                for (int i = -nRadius; i <= nRadius; ++i)
                    dValue +=
                        kernel[static_cast<size_t>(i + nRadius)] *
                        across[(static_cast<size_t>(At(y + i, nHeight)) * nWidth + x) * 3 + c];
                blurred[(static_cast<size_t>(y) * nWidth + x) * 3 + c] = dValue;
            }
    return blurred;
}

// The peak signal-to-noise ratio in dB of a picture against the original, both blurred by 2
// pixels, so that banding counts and a fine dither's grain does not.
inline double BlurredPsnr(const std::vector<uint32_t>& original, const std::vector<uint32_t>& shown,
                          int nWidth, int nHeight)
{
    const std::vector<double> a = Blurred(original, nWidth, nHeight, 2.0);
    const std::vector<double> b = Blurred(shown, nWidth, nHeight, 2.0);
    double dSquares = 0;
    for (size_t i = 0; i < a.size(); ++i)
        dSquares += (a[i] - b[i]) * (a[i] - b[i]);
    const double dMean = dSquares / static_cast<double>(a.size());
    return dMean <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / dMean);
}

// The palette's colour nearest to the pixel, by squared distance.
inline uint32_t NearestColour(uint32_t uPixel, const uint32_t* pColours, int nColours)
{
    uint32_t uBest = pColours[0];
    long lBest = -1;
    for (int i = 0; i < nColours; ++i)
    {
        long lDistance = 0;
        for (int c = 0; c < 3; ++c)
        {
            const long d = static_cast<long>((uPixel >> (16 - 8 * c)) & 0xFF) -
                           static_cast<long>((pColours[i] >> (16 - 8 * c)) & 0xFF);
            lDistance += d * d;
        }
        if (lBest < 0 || lDistance < lBest)
        {
            lBest = lDistance;
            uBest = pColours[i];
        }
    }
    return uBest;
}
