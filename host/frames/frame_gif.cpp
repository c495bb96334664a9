// Writing the dissolve's GIF: each page indexed once, then per frame the pixels its copies
// changed, streamed to the sink.
#include "host/frames/frame_gif.h"

#include "host/gif/gif_dither.h"
#include "host/gif/gif_encoder.h"
#include "host/gif/gif_palette.h"
#include "host/gif/gif_runs.h"
#include "host/gif/gif_scaler.h"
#include "host/pages/page_limits.h"

#include <algorithm>
#include <cstring>

namespace
{

// One index is left for the pixels a frame does not change.
const int kPageColours = 255;

long long FloorDivide(long long llNumerator, long long llDenominator)
{
    const long long llQuotient = llNumerator / llDenominator;
    return llQuotient * llDenominator > llNumerator ? llQuotient - 1 : llQuotient;
}

// Which page pixel a GIF column or row shows (the one under its middle), and back: GIF
// positions [First(l), First(r)) show page positions [l, r).
class CAxisMap
{
  public:
    CAxisMap(int nPage, int nGif) : m_llPage(nPage), m_llGif(nGif) {}

    int PageOf(int nGif) const
    {
        return static_cast<int>((2 * nGif + 1) * m_llPage / (2 * m_llGif));
    }
    int First(int nPage) const
    {
        // The least g with (2g + 1) * page >= 2 * p * gif.
        const long long llFirst = -FloorDivide(-(2 * nPage * m_llGif - m_llPage), 2 * m_llPage);
        return static_cast<int>(std::min(std::max(llFirst, 0LL), m_llGif));
    }
    // The GIF position under which the page position lies.
    int GifOf(int nPage) const
    {
        const long long llGif = (2 * nPage + 1) * m_llGif / (2 * m_llPage);
        return static_cast<int>(std::min(std::max(llGif, 0LL), m_llGif - 1));
    }

  private:
    long long m_llPage;
    long long m_llGif;
};

struct Rect
{
    int nLeft, nTop, nRight, nBottom;
};

class CFrameGifWriter
{
  public:
    explicit CFrameGifWriter(const FrameGifInput& input)
        : m_input(input), m_nWidth(input.size.nWidth), m_nHeight(input.size.nHeight),
          m_columns(input.nWidth, input.size.nWidth), m_rows(input.nHeight, input.size.nHeight),
          m_nPeakHeld(0)
    {
    }

    bool Write(CGifSink& sink, FrameGifReport& report,
               const std::function<void(size_t, size_t)>& onFrame)
    {
        const std::vector<Frame>& frames = *m_input.pFrames;
        m_newIndices.resize(Pixels());
        const GifPalette newPalette = IndexPage(m_input.pNew, m_newIndices);
        m_shown.resize(Pixels());
        const GifPalette oldPalette = IndexPage(m_input.pOld, m_shown);
        m_isNew.assign(Pixels(), 0);
        report.oldPage = {oldPalette.nColours, oldPalette.bExact};
        report.newPage = {newPalette.nColours, newPalette.bExact};
        m_pOld = &oldPalette;
        m_pNew = &newPalette;

        // The old page's table has room for a transparent index too, for frames that change
        // nothing.
        const uint8_t bSpare = static_cast<uint8_t>(oldPalette.nColours);
        CGifEncoder encoder(sink, m_nWidth, m_nHeight, oldPalette.colours, oldPalette.nColours,
                            bSpare);
        size_t nShown = 0;
        for (size_t k = 0; k < frames.size() && !encoder.HasFailed(); ++k)
        {
            GifFrame frame = {0,  0,       m_nWidth, m_nHeight, m_shown.data(), frames[k].nDelayCs,
                              -1, nullptr, 0};
            if (k > 0)
            {
                const size_t nEnd =
                    std::max(nShown, std::min(frames[k].nCopiesEnd, m_input.pLog->copies.size()));
                if (!NextImage(nShown, nEnd, frame))
                    frame = {0, 0, 1, 1, &bSpare, frames[k].nDelayCs, bSpare, nullptr, 0};
                nShown = nEnd;
            }
            encoder.AddFrame(frame);
            Note(encoder.GetBytesHeld());
            ++report.nFrames;
            if (onFrame)
                onFrame(k + 1, frames.size());
        }
        report.bWritten = encoder.Finish();
        report.nBytes = encoder.GetBytesWritten();
        report.nBytesHeld = m_nPeakHeld;
        return report.bWritten;
    }

  private:
    size_t Pixels() const
    {
        return static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    }
    size_t At(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x);
    }
    bool IsScaled() const
    {
        return m_nWidth != m_input.nWidth || m_nHeight != m_input.nHeight;
    }

    // Counts what the writer holds now, beside nExtra bytes.
    void Note(size_t nExtra)
    {
        const size_t nHeld = m_newIndices.capacity() + m_shown.capacity() + m_isNew.capacity() +
                             m_image.capacity() + nExtra;
        m_nPeakHeld = std::max(m_nPeakHeld, nHeld);
    }

    // The page as the GIF shows it, in its own palette.
    GifPalette IndexPage(const uint32_t* pPage, std::vector<uint8_t>& indices)
    {
        if (!IsScaled())
        {
            const GifPalette palette = ChoosePalette(pPage, Pixels(), kPageColours);
            IndexPixels(pPage, m_nWidth, m_nHeight, palette, indices.data());
            Note(0);
            return palette;
        }
        std::vector<uint32_t> scaled(Pixels());
        ScalePixels(pPage, m_input.nWidth, m_input.nHeight, scaled.data(), m_nWidth, m_nHeight);
        const GifPalette palette = ChoosePalette(scaled.data(), scaled.size(), kPageColours);
        IndexPixels(scaled.data(), m_nWidth, m_nHeight, palette, indices.data());
        Note(scaled.capacity() * sizeof(uint32_t));
        return palette;
    }

    // The GIF pixels whose page pixels the copy reaches; false when none.
    bool GifArea(const LoggedCopy& copy, Rect& area) const
    {
        int nLeft, nTop, nRight, nBottom;
        if (!ClipCopy(copy, m_input.nWidth, m_input.nHeight, nLeft, nTop, nRight, nBottom))
            return false;
        area = {m_columns.First(nLeft), m_rows.First(nTop), m_columns.First(nRight),
                m_rows.First(nBottom)};
        return area.nLeft < area.nRight && area.nTop < area.nBottom;
    }

    // The new page's indices a copy brings to one row of its area, into pOut.
    void CopyRow(const LoggedCopy& copy, const Rect& area, int y, uint8_t* pOut) const
    {
        const int nDx = copy.xSrc - copy.x;
        const int nDy = copy.ySrc - copy.y;
        if (nDx == 0 && nDy == 0)
        {
            std::memcpy(pOut, &m_newIndices[At(area.nLeft, y)],
                        static_cast<size_t>(area.nRight - area.nLeft));
            return;
        }
        // From elsewhere on the page: the GIF pixel over the source pixel.
        const int nSourceRow = m_rows.GifOf(m_rows.PageOf(y) + nDy);
        for (int x = area.nLeft; x < area.nRight; ++x)
            pOut[x - area.nLeft] =
                m_newIndices[At(m_columns.GifOf(m_columns.PageOf(x) + nDx), nSourceRow)];
    }

    // Applies copies [nBegin, nEnd) and makes the frame of what changed; false when nothing
    // could have.
    bool NextImage(size_t nBegin, size_t nEnd, GifFrame& frame)
    {
        const std::vector<LoggedCopy>& copies = m_input.pLog->copies;
        Rect changed = {m_nWidth, m_nHeight, 0, 0};
        for (size_t i = nBegin; i < nEnd; ++i)
        {
            Rect area;
            if (!GifArea(copies[i], area))
                continue;
            changed = {std::min(changed.nLeft, area.nLeft), std::min(changed.nTop, area.nTop),
                       std::max(changed.nRight, area.nRight),
                       std::max(changed.nBottom, area.nBottom)};
        }
        if (changed.nLeft >= changed.nRight)
            return false;
        const int nWidth = changed.nRight - changed.nLeft;
        const int nHeight = changed.nBottom - changed.nTop;
        const uint8_t bTransparent = static_cast<uint8_t>(m_pNew->nColours);
        m_image.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), bTransparent);
        Note(0);
        // Each copy's indices in turn, a later one over an earlier, as the module drew them.
        for (size_t i = nBegin; i < nEnd; ++i)
        {
            Rect area;
            if (!GifArea(copies[i], area))
                continue;
            for (int y = area.nTop; y < area.nBottom; ++y)
                CopyRow(copies[i], area, y,
                        &m_image[static_cast<size_t>(y - changed.nTop) * nWidth + area.nLeft -
                                 changed.nLeft]);
        }
        // Where the screen already shows that colour the frame leaves it; the rest is shown.
        for (int y = changed.nTop; y < changed.nBottom; ++y)
        {
            uint8_t* pOut = &m_image[static_cast<size_t>(y - changed.nTop) * nWidth];
            const size_t nRow = At(changed.nLeft, y);
            for (int x = 0; x < nWidth; ++x)
            {
                // Most of the rectangle is what no copy reached.
                x += static_cast<int>(
                    RunLength(pOut + x, static_cast<size_t>(nWidth - x), bTransparent));
                if (x == nWidth)
                    break;
                const uint8_t bIndex = pOut[x];
                const size_t n = nRow + static_cast<size_t>(x);
                const uint32_t uBefore = (m_isNew[n] ? m_pNew : m_pOld)->colours[m_shown[n]];
                m_shown[n] = bIndex;
                m_isNew[n] = 1;
                if (uBefore == m_pNew->colours[bIndex])
                    pOut[x] = bTransparent;
            }
        }
        frame = {changed.nLeft,  changed.nTop, nWidth,          nHeight,         m_image.data(),
                 frame.nDelayCs, bTransparent, m_pNew->colours, m_pNew->nColours};
        return true;
    }

    const FrameGifInput& m_input;
    int m_nWidth;
    int m_nHeight;
    CAxisMap m_columns;
    CAxisMap m_rows;
    const GifPalette* m_pOld = nullptr;
    const GifPalette* m_pNew = nullptr;
    std::vector<uint8_t> m_newIndices; // the new page, indexed once
    std::vector<uint8_t> m_shown;      // what each GIF pixel shows now: its index,
    std::vector<uint8_t> m_isNew;      // and whether into the new page's palette
    std::vector<uint8_t> m_image;
    size_t m_nPeakHeld;
};

} // namespace

GifSize GifSizeFor(int nPageWidth, int nPageHeight, int nRequestedWidth)
{
    GifSize size = {nPageWidth, nPageHeight, false};
    if (nPageWidth < 1 || nPageHeight < 1 || nRequestedWidth <= 0)
        return size;
    const auto HeightFor = [&](int nWidth)
    {
        const long long llHeight = static_cast<long long>(nPageHeight) * nWidth / nPageWidth;
        return static_cast<int>(std::max(llHeight, 1LL));
    };
    int nWidth = nRequestedWidth;
    // Shrinking always fits; an enlargement is taken as far as a page may be large.
    if (nWidth > kMaxPageSide && nWidth > nPageWidth)
    {
        nWidth = std::max(kMaxPageSide, nPageWidth);
        size.bLimited = true;
    }
    while (nWidth > nPageWidth &&
           (HeightFor(nWidth) > kMaxPageSide ||
            static_cast<long long>(nWidth) * HeightFor(nWidth) > kMaxPagePixels))
    {
        --nWidth;
        size.bLimited = true;
    }
    size.nWidth = nWidth;
    size.nHeight = HeightFor(nWidth);
    return size;
}

bool WriteFrameGif(const FrameGifInput& input, CGifSink& sink, FrameGifReport& report,
                   const std::function<void(size_t, size_t)>& onFrame)
{
    report = FrameGifReport();
    CFrameGifWriter writer(input);
    return writer.Write(sink, report, onFrame);
}
