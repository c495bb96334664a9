// Drawing the host's two built-in pages: distinct colours, a title and a few shapes.
#include "host/pages/built_in_pages.h"

#include <string>

namespace
{

struct PageStyle
{
    const char* pszTitle;
    COLORREF crBackground;
    COLORREF crStripe;
    COLORREF crTitle;
    COLORREF crDisc;
    COLORREF crBox;
    COLORREF crTriangle;
};

const PageStyle kPageStyles[2] = {
    {"Page 1", RGB(24, 44, 104), RGB(34, 60, 132), RGB(250, 250, 250), RGB(80, 200, 230),
     RGB(150, 110, 225), RGB(240, 220, 90)},
    {"Page 2", RGB(245, 168, 48), RGB(250, 190, 90), RGB(28, 20, 12), RGB(36, 140, 70),
     RGB(200, 40, 60), RGB(120, 60, 20)},
};

void FillSolid(HDC hDC, const RECT& rc, COLORREF crColour)
{
    HBRUSH hBrush = CreateSolidBrush(crColour);
    FillRect(hDC, &rc, hBrush);
    DeleteObject(hBrush);
}

// Draws with a brush and no outline, so each shape has exactly one colour.
class CShapeBrush
{
  public:
    CShapeBrush(HDC hDC, COLORREF crColour) : m_hDC(hDC), m_hBrush(CreateSolidBrush(crColour))
    {
        m_hOldBrush = SelectObject(hDC, m_hBrush);
        m_hOldPen = SelectObject(hDC, GetStockObject(NULL_PEN));
    }
    ~CShapeBrush()
    {
        SelectObject(m_hDC, m_hOldPen);
        SelectObject(m_hDC, m_hOldBrush);
        DeleteObject(m_hBrush);
    }
    CShapeBrush(const CShapeBrush&) = delete;
    CShapeBrush& operator=(const CShapeBrush&) = delete;

  private:
    HDC m_hDC;
    HBRUSH m_hBrush;
    HGDIOBJ m_hOldBrush;
    HGDIOBJ m_hOldPen;
};

void DrawTitle(HDC hDC, const PageStyle& style, int nWidth, int nHeight)
{
    int nFontHeight = nHeight / 5 > 8 ? nHeight / 5 : 8;
    // No antialiasing: the title keeps the page's own colours.
    HFONT hFont = CreateFontA(-nFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                              DEFAULT_PITCH | FF_SWISS, "Arial");
    HGDIOBJ hOldFont = SelectObject(hDC, hFont);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, style.crTitle);
    RECT rcTitle = {0, nHeight / 12, nWidth, nHeight / 12 + nFontHeight * 3 / 2};
    DrawTextA(hDC, style.pszTitle, -1, &rcTitle, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hDC, hOldFont);
    DeleteObject(hFont);
}

} // namespace

void DrawBuiltInPage(int nPage, CPageImage& page)
{
    const PageStyle& style = kPageStyles[nPage == 1 ? 0 : 1];
    HDC hDC = page.GetDC();
    const int nWidth = page.GetWidth();
    const int nHeight = page.GetHeight();

    RECT rcPage = {0, 0, nWidth, nHeight};
    FillSolid(hDC, rcPage, style.crBackground);
    // Diagonal bands: page 1 leans one way, page 2 the other.
    int nBand = nWidth / 8 > 4 ? nWidth / 8 : 4;
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x0 = -nHeight; x0 < nWidth; x0 += 2 * nBand)
        {
            int nStart = nPage == 1 ? x0 + y : x0 + (nHeight - y);
            RECT rcRun = {nStart, y, nStart + nBand / 2, y + 1};
            FillSolid(hDC, rcRun, style.crStripe);
        }
    }

    {
        CShapeBrush brush(hDC, style.crDisc);
        int nRadius = nHeight / 5;
        int nX = nPage == 1 ? nWidth / 4 : nWidth * 3 / 4;
        int nY = nHeight * 3 / 5;
        Ellipse(hDC, nX - nRadius, nY - nRadius, nX + nRadius, nY + nRadius);
    }
    {
        CShapeBrush brush(hDC, style.crBox);
        int nLeft = nPage == 1 ? nWidth * 3 / 5 : nWidth / 10;
        RoundRect(hDC, nLeft, nHeight / 2, nLeft + nWidth / 4, nHeight * 5 / 6, nWidth / 20,
                  nWidth / 20);
    }
    {
        CShapeBrush brush(hDC, style.crTriangle);
        int nCentre = nWidth / 2;
        int nTop = nPage == 1 ? nHeight * 11 / 20 : nHeight * 19 / 20;
        int nBase = nPage == 1 ? nHeight * 19 / 20 : nHeight * 11 / 20;
        POINT triangle[3] = {
            {nCentre, nTop}, {nCentre - nWidth / 10, nBase}, {nCentre + nWidth / 10, nBase}};
        Polygon(hDC, triangle, 3);
    }
    DrawTitle(hDC, style, nWidth, nHeight);
    GdiFlush();
}
