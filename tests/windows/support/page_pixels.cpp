// Filling a page's pixels in the Windows tests and benchmark programs.
#include "tests/windows/support/page_pixels.h"

void FillPage(CPageImage& page, DWORD dwPixel)
{
    DWORD* pBits = page.GetBits();
    for (size_t i = 0; i < page.GetPixelCount(); ++i)
        pBits[i] = dwPixel;
}

void FillPattern(CPageImage& page)
{
    DWORD* pBits = page.GetBits();
    for (int y = 0; y < page.GetHeight(); ++y)
        for (int x = 0; x < page.GetWidth(); ++x)
            pBits[static_cast<size_t>(y) * page.GetWidth() + x] = (static_cast<DWORD>(y) << 12) | x;
}
