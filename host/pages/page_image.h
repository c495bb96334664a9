// A page: a 32-bit top-down DIB section in its own memory DC, for the preview host and the tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CPageImage
{
  public:
    CPageImage();
    ~CPageImage();
    CPageImage(const CPageImage&) = delete;
    CPageImage& operator=(const CPageImage&) = delete;

    // A page of the given size, all black.
    bool Create(int nWidth, int nHeight, std::string& strError);
    // A page of the other's size showing what the other shows.
    bool CreateCopyOf(const CPageImage& other, std::string& strError);

    HDC GetDC() const
    {
        return m_hDC;
    }
    int GetWidth() const
    {
        return m_nWidth;
    }
    int GetHeight() const
    {
        return m_nHeight;
    }
    size_t GetPixelCount() const
    {
        return static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    }
    // Row y starts at pixel y * width; each pixel is 0x00RRGGBB. GDI batches its drawing, so
    // what it has drawn is flushed first.
    DWORD* GetBits() const
    {
        GdiFlush();
        return m_pBits;
    }
    // The same pixels for the portable code, which takes them as uint32_t: both types are the
    // platform's unsigned 32 bits.
    const uint32_t* GetPixels() const
    {
        return reinterpret_cast<const uint32_t*>(GetBits());
    }

  private:
    void Release();

    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOldBitmap;
    DWORD* m_pBits;
    int m_nWidth;
    int m_nHeight;
};

// Pixels that differ between two pages of equal size, the unused top byte ignored.
size_t CountDifferentPixels(const CPageImage& first, const CPageImage& second);
