// A 32-bit top-down DIB section in its own memory DC, for the Windows test and benchmark programs.
#include "tests/windows/support/dib_surface.h"

CDibSurface::CDibSurface(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    // A negative height makes the rows run top to bottom, which the index y * m_nWidth + x relies
    // on.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_hdc = CreateCompatibleDC(nullptr);
    void* pBits = nullptr;
    m_hBitmap = CreateDIBSection(m_hdc, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    m_pPixels = static_cast<DWORD*>(pBits);
    // m_hOldBitmap stays null unless both the DC and the bitmap exist; IsValid and the destructor
    // take it as the sign that the bitmap was selected.
    if (m_hdc != nullptr && m_hBitmap != nullptr)
        m_hOldBitmap = SelectObject(m_hdc, m_hBitmap);
}

CDibSurface::~CDibSurface()
{
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    if (m_hOldBitmap != nullptr)
        SelectObject(m_hdc, m_hOldBitmap);
    if (m_hBitmap != nullptr)
        DeleteObject(m_hBitmap);
    if (m_hdc != nullptr)
        DeleteDC(m_hdc);
}

DWORD* CDibSurface::Pixels()
{
    GdiFlush();
    return m_pPixels;
}

const DWORD* CDibSurface::Pixels() const
{
    GdiFlush();
    return m_pPixels;
}

DWORD& CDibSurface::Pixel(int x, int y)
{
    // GDI may still hold batched drawing, so each access flushes before touching the memory.
    // Neither the coordinates nor the pointer is checked: call it on a valid surface only.
    GdiFlush();
    return m_pPixels[y * m_nWidth + x];
}

void CDibSurface::Fill(DWORD dwPixel)
{
    if (m_pPixels == nullptr)
        return;
    GdiFlush();
    for (int i = 0; i < m_nWidth * m_nHeight; ++i)
        m_pPixels[i] = dwPixel;
}

void CDibSurface::FillPattern()
{
    if (m_pPixels == nullptr)
        return;
    GdiFlush();
    // Row and column share one value, y from bit 12 up: (5, 2) becomes 0x2005. Values stay
    // distinct while the width is at most 4096.
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            m_pPixels[y * m_nWidth + x] = 0x00000000u | (static_cast<DWORD>(y) << 12) | x;
}
