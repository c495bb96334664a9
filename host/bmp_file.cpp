// Reading 24- and 32-bit BMP pages and writing frames as 24-bit BMP files.
#include "host/bmp_file.h"

#include "host/host_options.h"
#include "host/plugin_module.h"

#include <cstring>
#include <vector>

namespace
{

// Larger files than any page the host accepts are not read at all.
const DWORD kMaxFileBytes = 80 * 1024 * 1024;

class CFileHandle
{
  public:
    explicit CFileHandle(HANDLE hFile) : m_hFile(hFile) {}
    ~CFileHandle()
    {
        if (m_hFile != INVALID_HANDLE_VALUE)
            CloseHandle(m_hFile);
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    HANDLE Get() const
    {
        return m_hFile;
    }

  private:
    HANDLE m_hFile;
};

bool ReadWholeFile(const std::string& strPath, std::vector<BYTE>& data, std::string& strError)
{
    CFileHandle file(CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
    {
        strError = strPath + ": cannot open: " + DescribeWin32Error(GetLastError());
        return false;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size))
    {
        strError = strPath + ": cannot read: " + DescribeWin32Error(GetLastError());
        return false;
    }
    if (size.QuadPart > kMaxFileBytes)
    {
        strError = strPath + ": too large for a page (" + std::to_string(size.QuadPart) + " bytes)";
        return false;
    }
    data.resize(static_cast<size_t>(size.QuadPart));
    DWORD dwRead = 0;
    if (!data.empty() &&
        (!ReadFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &dwRead, nullptr) ||
         dwRead != data.size()))
    {
        strError = strPath + ": cannot read: " + DescribeWin32Error(GetLastError());
        return false;
    }
    return true;
}

DWORD ReadDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

WORD ReadWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

void WriteDword(BYTE* p, DWORD dwValue)
{
    p[0] = static_cast<BYTE>(dwValue);
    p[1] = static_cast<BYTE>(dwValue >> 8);
    p[2] = static_cast<BYTE>(dwValue >> 16);
    p[3] = static_cast<BYTE>(dwValue >> 24);
}

} // namespace

bool LoadBmpPage(const std::string& strPath, CPageImage& page, std::string& strError)
{
    std::vector<BYTE> data;
    if (!ReadWholeFile(strPath, data, strError))
        return false;

    // File header (14 bytes), then at least the 40 bytes of a BITMAPINFOHEADER.
    const size_t kFileHeader = 14;
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
    {
        strError = strPath + ": not a BMP file";
        return false;
    }
    if (data.size() < kFileHeader + 40)
    {
        strError = strPath + ": truncated BMP header";
        return false;
    }
    const BYTE* pInfo = data.data() + kFileHeader;
    DWORD dwOffBits = ReadDword(data.data() + 10);
    DWORD dwInfoSize = ReadDword(pInfo);
    if (dwInfoSize < 40)
    {
        strError = strPath + ": an old-style BMP header; only Windows BMP files are read";
        return false;
    }
    LONG lWidth = static_cast<LONG>(ReadDword(pInfo + 4));
    LONG lHeight = static_cast<LONG>(ReadDword(pInfo + 8));
    WORD wBitCount = ReadWord(pInfo + 14);
    DWORD dwCompression = ReadDword(pInfo + 16);
    if (wBitCount != 24 && wBitCount != 32)
    {
        strError = strPath + ": a BMP with " + std::to_string(wBitCount) +
                   " bits per pixel; pages must have 24 or 32";
        return false;
    }
    bool bPlain = dwCompression == BI_RGB;
    if (!bPlain && dwCompression == BI_BITFIELDS && wBitCount == 32)
    {
        // Masks follow a 40-byte header, or are part of a larger one.
        size_t nMasks = kFileHeader + 40;
        if (data.size() >= nMasks + 12)
        {
            const BYTE* pMasks = data.data() + nMasks;
            bPlain = ReadDword(pMasks) == 0x00FF0000 && ReadDword(pMasks + 4) == 0x0000FF00 &&
                     ReadDword(pMasks + 8) == 0x000000FF;
        }
    }
    if (!bPlain)
    {
        strError = strPath + ": a compressed or unusual BMP (compression " +
                   std::to_string(dwCompression) + "); pages must be uncompressed";
        return false;
    }
    bool bTopDown = lHeight < 0;
    long long llHeight = bTopDown ? -static_cast<long long>(lHeight) : lHeight;
    if (lWidth < 1 || llHeight < 1 || lWidth > kMaxPageSide || llHeight > kMaxPageSide ||
        static_cast<long long>(lWidth) * llHeight > kMaxPagePixels)
    {
        strError = strPath + ": a page of " + std::to_string(lWidth) + "x" +
                   std::to_string(llHeight) + " pixels; each side must be 1 to 8192";
        return false;
    }
    const int nWidth = static_cast<int>(lWidth);
    const int nHeight = static_cast<int>(llHeight);
    const size_t nBytesPerPixel = wBitCount / 8;
    const size_t nStride =
        (static_cast<size_t>(nWidth) * nBytesPerPixel + 3) & ~static_cast<size_t>(3);
    if (dwOffBits > data.size() || data.size() - dwOffBits < nStride * nHeight)
    {
        strError = strPath + ": truncated BMP pixel data";
        return false;
    }

    if (!page.Create(nWidth, nHeight, strError))
        return false;
    DWORD* pBits = page.GetBits();
    for (int y = 0; y < nHeight; ++y)
    {
        int nFileRow = bTopDown ? y : nHeight - 1 - y;
        const BYTE* pRow = data.data() + dwOffBits + nStride * static_cast<size_t>(nFileRow);
        DWORD* pOut = pBits + static_cast<size_t>(y) * nWidth;
        for (int x = 0; x < nWidth; ++x)
        {
            const BYTE* pPixel = pRow + x * nBytesPerPixel;
            pOut[x] = static_cast<DWORD>(pPixel[0]) | (static_cast<DWORD>(pPixel[1]) << 8) |
                      (static_cast<DWORD>(pPixel[2]) << 16);
        }
    }
    return true;
}

bool SaveBmpFile(const std::string& strPath, const DWORD* pBits, int nWidth, int nHeight,
                 std::string& strError)
{
    const size_t nStride = (static_cast<size_t>(nWidth) * 3 + 3) & ~static_cast<size_t>(3);
    const size_t nHeaders = 14 + 40;
    std::vector<BYTE> data(nHeaders + nStride * nHeight, 0);
    data[0] = 'B';
    data[1] = 'M';
    WriteDword(&data[2], static_cast<DWORD>(data.size()));
    WriteDword(&data[10], static_cast<DWORD>(nHeaders));
    BYTE* pInfo = &data[14];
    WriteDword(pInfo, 40);
    WriteDword(pInfo + 4, static_cast<DWORD>(nWidth));
    WriteDword(pInfo + 8, static_cast<DWORD>(nHeight)); // bottom-up
    pInfo[12] = 1;                                      // planes
    pInfo[14] = 24;                                     // bits per pixel
    WriteDword(pInfo + 20, static_cast<DWORD>(nStride * nHeight));
    for (int y = 0; y < nHeight; ++y)
    {
        BYTE* pRow = &data[nHeaders + nStride * static_cast<size_t>(nHeight - 1 - y)];
        const DWORD* pIn = pBits + static_cast<size_t>(y) * nWidth;
        for (int x = 0; x < nWidth; ++x)
        {
            pRow[x * 3] = static_cast<BYTE>(pIn[x]);
            pRow[x * 3 + 1] = static_cast<BYTE>(pIn[x] >> 8);
            pRow[x * 3 + 2] = static_cast<BYTE>(pIn[x] >> 16);
        }
    }

    CFileHandle file(CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
    {
        strError = strPath + ": cannot create: " + DescribeWin32Error(GetLastError());
        return false;
    }
    DWORD dwWritten = 0;
    if (!WriteFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &dwWritten, nullptr) ||
        dwWritten != data.size())
    {
        strError = strPath + ": cannot write: " + DescribeWin32Error(GetLastError());
        return false;
    }
    return true;
}
