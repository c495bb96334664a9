// Filling and reading a page's pixels in the Windows tests and benchmark programs.
#pragma once

#include "host/pages/page_image.h"

#include <windows.h>

void FillPage(CPageImage& page, DWORD dwPixel);
// Every pixel different, so a copy from the wrong place shows.
void FillPattern(CPageImage& page);

inline DWORD PixelAt(const CPageImage& page, int x, int y)
{
    return page.GetBits()[static_cast<size_t>(y) * page.GetWidth() + x];
}
