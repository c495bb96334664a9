// A page of the preview host: a 32-bit DIB section the host and the plug-in both draw into.
#include "host/pages/page_image.h"

#include "host/common/error_text.h"

#include <cstring>

CPageImage::CPageImage()
    : m_hDC(nullptr), m_hBitmap(nullptr), m_hOldBitmap(nullptr), m_pBits(nullptr), m_nWidth(0),
      m_nHeight(0)
{
}

CPageImage::~CPageImage()
{
    Release();
}

void CPageImage::Release()
{
    if (m_hDC != nullptr)
    {
        SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC(m_hDC);
    }
    if (m_hBitmap != nullptr)
        DeleteObject(m_hBitmap);
    m_hDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pBits = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

bool CPageImage::Create(int nWidth, int nHeight, std::string& strError)
{
    Release();
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = nWidth;
    bmi.bmiHeader.biHeight = -nHeight; // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;

    HDC hDC = CreateCompatibleDC(nullptr);
    if (hDC == nullptr)
    {
        strError = "cannot create a memory device context: " + DescribeWin32Error(GetLastError());
        return false;
    }
    void* pvBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pvBits, nullptr, 0);
    if (hBitmap == nullptr || pvBits == nullptr)
    {
        DWORD dwError = GetLastError();
        DeleteDC(hDC);
        strError = "cannot create a " + std::to_string(nWidth) + "x" + std::to_string(nHeight) +
                   " page: " + DescribeWin32Error(dwError);
        return false;
    }
    m_hDC = hDC;
    m_hBitmap = hBitmap;
    m_hOldBitmap = SelectObject(hDC, hBitmap);
    m_pBits = static_cast<DWORD*>(pvBits);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

bool CPageImage::CreateCopyOf(const CPageImage& other, std::string& strError)
{
    if (!Create(other.GetWidth(), other.GetHeight(), strError))
        return false;
    std::memcpy(m_pBits, other.GetBits(), other.GetPixelCount() * sizeof(DWORD));
    return true;
}

size_t CountDifferentPixels(const CPageImage& first, const CPageImage& second)
{
    const DWORD* pFirst = first.GetBits();
    const DWORD* pSecond = second.GetBits();
    size_t nDifferent = 0;
    for (size_t i = 0; i < first.GetPixelCount(); ++i)
    {
        if (((pFirst[i] ^ pSecond[i]) & 0x00FFFFFF) != 0)
            ++nDifferent;
    }
    return nDifferent;
}
