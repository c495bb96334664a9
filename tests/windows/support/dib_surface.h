// A 32-bit top-down DIB section in its own memory DC, for the Windows test and benchmark programs.
#pragma once

#include <windows.h>

class CDibSurface
{
  public:
    CDibSurface(int nWidth, int nHeight);
    ~CDibSurface();
    CDibSurface(const CDibSurface&) = delete;
    CDibSurface& operator=(const CDibSurface&) = delete;

    bool IsValid() const
    {
        return m_hOldBitmap != nullptr && m_pPixels != nullptr;
    }
    HDC Dc() const
    {
        return m_hdc;
    }
    int Width() const
    {
        return m_nWidth;
    }
    int Height() const
    {
        return m_nHeight;
    }
    int PixelCount() const
    {
        return m_nWidth * m_nHeight;
    }

    // The pixels in rows top to bottom, once GDI has finished what it batched.
    DWORD* Pixels();
    const DWORD* Pixels() const;
    DWORD& Pixel(int x, int y);
    void Fill(DWORD dwPixel);
    // Every pixel different, so a copy from the wrong place shows.
    void FillPattern();

  private:
    int m_nWidth;
    int m_nHeight;
    HDC m_hdc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    DWORD* m_pPixels = nullptr;
};
