// Pictures of what a test saw, as 32-bit BMP files any viewer opens.
#include "tests/windows/support/bmp_file.h"

#include <fstream>

bool WriteBmpFile(const std::string& strPath, const DWORD* pPixels, int nWidth, int nHeight)
{
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0)
        return false;
    const DWORD cbPixels = static_cast<DWORD>(nWidth) * static_cast<DWORD>(nHeight) * 4;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + cbPixels;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = nWidth;
    info.biHeight = -nHeight; // top-down, as the DIB sections hold them
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = cbPixels;

    std::ofstream out(strPath.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(reinterpret_cast<const char*>(pPixels), cbPixels);
    out.close();
    return !out.fail();
}
