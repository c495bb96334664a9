// Writing the dissolve's GIF: a palette from both pages, then per frame the changed pixels.
#include "host/gif_writer.h"

#include "host/gif_encoder.h"
#include "host/gif_palette.h"

#include <algorithm>

namespace
{

// Which page pixel each GIF column or row shows, and back: GIF positions [First(l), First(r))
// show page positions [l, r).
class CAxisMap
{
  public:
    // Both lengths are kept as long long so that the products below are formed in 64 bits. nPage
    // must be above zero for First and nGif for PageOf, as each divides by it.
    CAxisMap(int nPage, int nGif) : m_llPage(nPage), m_llGif(nGif) {}

    // Rounds down: with a page of 10 and a GIF of 4, positions 0 to 3 show page positions 0, 2, 5
    // and 7.
    int PageOf(int nGifPosition) const
    {
        return static_cast<int>(nGifPosition * m_llPage / m_llGif);
    }
    // Rounds up, giving the first GIF position whose PageOf is at or past nPagePosition. With 10
    // to 4, page range [3, 6) becomes [2, 3), the one position that shows page position 5, while
    // [3, 5) becomes the empty [2, 2).
    int First(int nPagePosition) const
    {
        return static_cast<int>((nPagePosition * m_llGif + m_llPage - 1) / m_llPage);
    }

  private:
    long long m_llPage;
    long long m_llGif;
};

struct Rect
{
    int nLeft, nTop, nRight, nBottom;
};

// Pairs a copy's index in the log with its clipped area, so NextImage clips it once and can apply
// it later.
struct CopyArea
{
    size_t nCopy;
    Rect area; // in the GIF
};

class CFrameBuilder
{
  public:
    // The input is held by reference and must outlive the builder. IndexPages has to run before
    // NextImage, which reads the palette and the indices it fills.
    CFrameBuilder(const DissolveGifInput& input, int nGifWidth, int nGifHeight)
        : m_input(input), m_nGifWidth(nGifWidth), m_nGifHeight(nGifHeight),
          m_columns(input.nWidth, nGifWidth), m_rows(input.nHeight, nGifHeight)
    {
    }

    // The pages as the GIF shows them, and the palette made from them.
    void IndexPages()
    {
        // These own the scaled pixels that pOld and pNew may point into, so they must live until
        // the indexing loop is done.
        std::vector<uint32_t> oldShown, newShown;
        const uint32_t* pOld = Shown(m_input.pOld, oldShown);
        const uint32_t* pNew = Shown(m_input.pNew, newShown);
        m_palette.Build(pOld, pNew, GifPixels());
        // The running picture starts as the old page; NextImage then moves it forward by the
        // copies it is given.
        m_current.resize(GifPixels());
        for (size_t i = 0; i < m_current.size(); ++i)
            m_current[i] = m_palette.IndexOf(pOld[i]);
    }

    CGifPalette& GetPalette()
    {
        return m_palette;
    }

    // Applies copies [nBegin, nEnd) and gives the image of what changed.
    GifImage NextImage(size_t nBegin, size_t nEnd, bool bWhole)
    {
        // Starts inside out, so the first area replaces every edge through min and max. If no area
        // comes, left stays at or beyond right, which is the test for nothing changed below.
        Rect changed = {m_nGifWidth, m_nGifHeight, 0, 0};
        m_areas.clear();
        for (size_t i = nBegin; i < nEnd; ++i)
        {
            Rect area;
            if (!GifArea(m_input.pLog->copies[i], area))
                continue;
            m_areas.push_back({i, area});
            changed = {std::min(changed.nLeft, area.nLeft), std::min(changed.nTop, area.nTop),
                       std::max(changed.nRight, area.nRight),
                       std::max(changed.nBottom, area.nBottom)};
        }
        if (bWhole)
            changed = {0, 0, m_nGifWidth, m_nGifHeight};
        else if (changed.nLeft >= changed.nRight)
            changed = {0, 0, 1, 1}; // nothing changed: one transparent pixel
        const int nWidth = changed.nRight - changed.nLeft;
        const int nHeight = changed.nBottom - changed.nTop;
        // What the area showed before, then what it shows now where that differs.
        m_image.resize(static_cast<size_t>(nWidth) * nHeight);
        // The old indices have to be saved before the copies run, because Apply overwrites
        // m_current in place.
        for (int y = 0; y < nHeight; ++y)
            std::copy_n(&m_current[GifIndex(changed.nLeft, changed.nTop + y)], nWidth,
                        &m_image[static_cast<size_t>(y) * nWidth]);
        // Copies run in log order, so where two overlap the later one decides the pixel.
        for (const CopyArea& copyArea : m_areas)
            Apply(m_input.pLog->copies[copyArea.nCopy], copyArea.area);
        for (int y = 0; y < nHeight; ++y)
        {
            const uint8_t* pNow = &m_current[GifIndex(changed.nLeft, changed.nTop + y)];
            uint8_t* pOut = &m_image[static_cast<size_t>(y) * nWidth];
            for (int x = 0; x < nWidth; ++x)
            {
                // m_image still holds the earlier index here. A pixel that ends with the same
                // index, even if a copy wrote to it, becomes transparent and lets the previous
                // frame show through.
                if (bWhole)
                    pOut[x] = pNow[x];
                else
                    pOut[x] = pOut[x] == pNow[x] ? CGifPalette::kTransparentIndex : pNow[x];
            }
        }
        // The image points into m_image, which the next call overwrites, so it must be used before
        // then. WriteDissolveGif sets the delay.
        return {changed.nLeft,
                changed.nTop,
                nWidth,
                nHeight,
                m_image.data(),
                0,
                bWhole ? -1 : CGifPalette::kTransparentIndex};
    }

  private:
    size_t GifPixels() const
    {
        return static_cast<size_t>(m_nGifWidth) * m_nGifHeight;
    }
    size_t GifIndex(int x, int y) const
    {
        return static_cast<size_t>(y) * m_nGifWidth + x;
    }

    // Returns the page itself when no scaling is needed, otherwise a pointer into scaled, valid
    // only while that vector is alive and unchanged.
    const uint32_t* Shown(const uint32_t* pPage, std::vector<uint32_t>& scaled) const
    {
        if (m_nGifWidth == m_input.nWidth && m_nGifHeight == m_input.nHeight)
            return pPage;
        scaled.resize(GifPixels());
        for (int y = 0; y < m_nGifHeight; ++y)
        {
            const uint32_t* pRow = pPage + static_cast<size_t>(m_rows.PageOf(y)) * m_input.nWidth;
            for (int x = 0; x < m_nGifWidth; ++x)
                scaled[GifIndex(x, y)] = pRow[m_columns.PageOf(x)];
        }
        return scaled.data();
    }

    // The GIF pixels whose page pixels the copy reaches; false when none.
    bool GifArea(const LoggedCopy& copy, Rect& area) const
    {
        int nLeft, nTop, nRight, nBottom;
        if (!ClipCopy(copy, m_input.nWidth, m_input.nHeight, nLeft, nTop, nRight, nBottom))
            return false;
        // Both edges go through First, so copies that touch on the page also touch in the GIF,
        // with no gap or overlap.
        area = {m_columns.First(nLeft), m_rows.First(nTop), m_columns.First(nRight),
                m_rows.First(nBottom)};
        // When scaling down, a small copy can fall between the sampled pixels and change nothing
        // in the GIF.
        return area.nLeft < area.nRight && area.nTop < area.nBottom;
    }

    void Apply(const LoggedCopy& copy, const Rect& area)
    {
        // The offset from a page pixel to its source in the new page; it is zero when a copy keeps
        // its place.
        const int nDx = copy.xSrc - copy.x;
        const int nDy = copy.ySrc - copy.y;
        for (int y = area.nTop; y < area.nBottom; ++y)
        {
            const uint32_t* pSource =
                m_input.pNew + static_cast<size_t>(m_rows.PageOf(y) + nDy) * m_input.nWidth + nDx;
            uint8_t* pOut = &m_current[GifIndex(0, y)];
            // In a scaled GIF a copy with an offset can read a page pixel that the palette was not
            // built from. IndexOf then gives the nearest entry.
            for (int x = area.nLeft; x < area.nRight; ++x)
                pOut[x] = m_palette.IndexOf(pSource[m_columns.PageOf(x)]);
        }
    }

    const DissolveGifInput& m_input;
    int m_nGifWidth;
    int m_nGifHeight;
    CAxisMap m_columns;
    CAxisMap m_rows;
    CGifPalette m_palette;
    std::vector<uint8_t> m_current; // the indices the GIF shows after the last frame
    std::vector<uint8_t> m_image;
    std::vector<CopyArea> m_areas;
};

} // namespace

void WriteDissolveGif(const DissolveGifInput& input, std::vector<uint8_t>& bytes,
                      DissolveGifReport& report, const std::function<void(size_t, size_t)>& onFrame)
{
    report = DissolveGifReport();
    report.nWidth =
        input.nGifWidth > 0 && input.nGifWidth < input.nWidth ? input.nGifWidth : input.nWidth;
    // The height follows the width, rounded down: a 320x240 page at width 100 gives 75.
    report.nHeight =
        static_cast<int>(static_cast<long long>(input.nHeight) * report.nWidth / input.nWidth);
    // A very flat page would round to no rows at all: 1000x1 at width 16 gives 0.
    if (report.nHeight < 1)
        report.nHeight = 1;

    CFrameBuilder builder(input, report.nWidth, report.nHeight);
    builder.IndexPages();
    report.bExactColours = builder.GetPalette().IsExact();
    report.nColours = builder.GetPalette().GetColourCount();
    CGifEncoder encoder(report.nWidth, report.nHeight, builder.GetPalette().GetColours());
    size_t nShown = 0;
    for (size_t i = 0; i < input.frames.size(); ++i)
    {
        // Keeps the end within the log and never before the copies already applied, since they
        // cannot be taken back. A frame that adds no copies still gets an image and its delay.
        const size_t nEnd =
            std::max(nShown, std::min(input.frames[i].nCopiesEnd, input.pLog->copies.size()));
        // The first frame is written whole, as there is no earlier frame for transparent pixels to
        // show.
        GifImage image = builder.NextImage(nShown, nEnd, i == 0);
        image.nDelayCs = input.frames[i].nDelayCs;
        encoder.AddImage(image);
        nShown = nEnd;
        if (onFrame)
            onFrame(i + 1, input.frames.size());
    }
    encoder.Finish(bytes);
}
