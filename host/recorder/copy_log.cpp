// Replaying what the module copied, for the frames and the checks made after the call.
#include "host/recorder/copy_log.h"

#include <algorithm>
#include <cstring>

bool ClipCopy(const LoggedCopy& copy, int nWidth, int nHeight, int& nLeft, int& nTop, int& nRight,
              int& nBottom)
{
    if (!copy.bFromSource || copy.cx <= 0 || copy.cy <= 0)
        return false;
    // 64 bits: a module may pass any coordinates.
    const long long llDx = static_cast<long long>(copy.xSrc) - copy.x;
    const long long llDy = static_cast<long long>(copy.ySrc) - copy.y;
    long long llLeft = std::max<long long>({copy.x, 0, -llDx});
    long long llTop = std::max<long long>({copy.y, 0, -llDy});
    long long llRight =
        std::min<long long>({static_cast<long long>(copy.x) + copy.cx, nWidth, nWidth - llDx});
    long long llBottom =
        std::min<long long>({static_cast<long long>(copy.y) + copy.cy, nHeight, nHeight - llDy});
    if (llLeft >= llRight || llTop >= llBottom)
        return false;
    nLeft = static_cast<int>(llLeft);
    nTop = static_cast<int>(llTop);
    nRight = static_cast<int>(llRight);
    nBottom = static_cast<int>(llBottom);
    return true;
}

void ReplayCopies(const CopyLog& log, size_t nBegin, size_t nEnd, const uint32_t* pSource,
                  int nWidth, int nHeight, uint32_t* pPage)
{
    for (size_t i = nBegin; i < nEnd && i < log.copies.size(); ++i)
    {
        const LoggedCopy& copy = log.copies[i];
        int nLeft, nTop, nRight, nBottom;
        if (!ClipCopy(copy, nWidth, nHeight, nLeft, nTop, nRight, nBottom))
            continue;
        const int nDx = copy.xSrc - copy.x;
        const int nDy = copy.ySrc - copy.y;
        for (int y = nTop; y < nBottom; ++y)
        {
            const size_t nRow = static_cast<size_t>(y) * nWidth;
            const size_t nSourceRow = static_cast<size_t>(y + nDy) * nWidth;
            std::memcpy(pPage + nRow + nLeft, pSource + nSourceRow + nLeft + nDx,
                        static_cast<size_t>(nRight - nLeft) * sizeof(uint32_t));
        }
    }
}
