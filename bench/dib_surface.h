// A 32-bit top-down DIB section in its own memory DC, for the Windows benchmark programs.
#pragma once

#include <windows.h>

class CDibSurface
{
  public:
    CDibSurface(int nWidth, int nHeight)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = nWidth;
        info.bmiHeader.biHeight = -nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_hdc = CreateCompatibleDC(nullptr);
        void* pBits = nullptr;
        m_hBitmap = CreateDIBSection(m_hdc, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        if (m_hdc != nullptr && m_hBitmap != nullptr)
            m_hOldBitmap = SelectObject(m_hdc, m_hBitmap);
        if (pBits != nullptr)
        {
            DWORD* pPixels = static_cast<DWORD*>(pBits);
            for (int i = 0; i < nWidth * nHeight; ++i)
                pPixels[i] = static_cast<DWORD>(i) * 2654435761u;
        }
    }
    ~CDibSurface()
    {
        if (m_hOldBitmap != nullptr)
            SelectObject(m_hdc, m_hOldBitmap);
        if (m_hBitmap != nullptr)
            DeleteObject(m_hBitmap);
        if (m_hdc != nullptr)
            DeleteDC(m_hdc);
    }
    CDibSurface(const CDibSurface&) = delete;
    CDibSurface& operator=(const CDibSurface&) = delete;

    bool IsValid() const
    {
        return m_hOldBitmap != nullptr;
    }
    HDC Dc() const
    {
        return m_hdc;
    }

  private:
    HDC m_hdc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
};
