// Stand-in for the drawing calls: surfaces in memory and a copy that clips to both of them.
#include "platform/sim/sim_control.h"
#include "platform/sim/sim_log.h"

#include <set>
#include <vector>

struct SimSurface
{
    int nWidth;
    int nHeight;
    std::vector<uint32_t> pixels;
};

namespace
{

// Only these have pixels; any other handle is a device whose copies do nothing.
std::set<HDC> g_surfaces;

// The copies still to make before the hook runs; 0 when none is set.
size_t g_nCopiesBeforeHook = 0;
std::function<void()> g_fnAfterCopy;

BOOL CopyPixels(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    if (g_surfaces.count(hdc) == 0 || g_surfaces.count(hdcSrc) == 0 || rop != SRCCOPY)
        return FALSE;
    // Pixels outside either surface are left alone, as a device clips to its bounds.
    for (long long row = 0; row < cy; ++row)
    {
        long long yd = static_cast<long long>(y) + row;
        long long ys = static_cast<long long>(y1) + row;
        if (yd < 0 || yd >= hdc->nHeight || ys < 0 || ys >= hdcSrc->nHeight)
            continue;
        for (long long col = 0; col < cx; ++col)
        {
            long long xd = static_cast<long long>(x) + col;
            long long xs = static_cast<long long>(x1) + col;
            if (xd < 0 || xd >= hdc->nWidth || xs < 0 || xs >= hdcSrc->nWidth)
                continue;
            hdc->pixels[static_cast<size_t>(yd * hdc->nWidth + xd)] =
                hdcSrc->pixels[static_cast<size_t>(ys * hdcSrc->nWidth + xs)];
        }
    }
    return TRUE;
}

void CountCopyForHook()
{
    if (g_nCopiesBeforeHook == 0 || --g_nCopiesBeforeHook != 0)
        return;
    std::function<void()> fnAction = std::move(g_fnAfterCopy);
    g_fnAfterCopy = nullptr;
    fnAction();
}

} // namespace

namespace sim
{

HDC CreateSurface(int nWidth, int nHeight, uint32_t uFill)
{
    SimSurface* pSurface = new SimSurface;
    pSurface->nWidth = nWidth;
    pSurface->nHeight = nHeight;
    pSurface->pixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), uFill);
    g_surfaces.insert(pSurface);
    return pSurface;
}

void DestroySurface(HDC hdc)
{
    g_surfaces.erase(hdc);
    delete hdc;
}

uint32_t GetSurfacePixel(HDC hdc, int x, int y)
{
    return hdc->pixels[static_cast<size_t>(y) * hdc->nWidth + x];
}

void SetSurfacePixel(HDC hdc, int x, int y, uint32_t uPixel)
{
    hdc->pixels[static_cast<size_t>(y) * hdc->nWidth + x] = uPixel;
}

void RunAfterBitBlt(size_t nCopies, std::function<void()> fnAction)
{
    g_nCopiesBeforeHook = fnAction ? nCopies : 0;
    g_fnAfterCopy = std::move(fnAction);
}

} // namespace sim

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    if (sim::IsLogEnabled())
    {
        sim::Call call = {};
        call.kind = sim::CallKind::BitBlt;
        call.hdcDest = hdc;
        call.x = x;
        call.y = y;
        call.cx = cx;
        call.cy = cy;
        call.hdcSrc = hdcSrc;
        call.x1 = x1;
        call.y1 = y1;
        call.dwRop = rop;
        sim::LogCall(call);
    }
    BOOL bCopied = CopyPixels(hdc, x, y, cx, cy, hdcSrc, x1, y1, rop);
    CountCopyForHook();
    return bCopied;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (sim::IsLogEnabled())
    {
        sim::Call call = {};
        call.kind = sim::CallKind::OffsetRect;
        call.x = dx;
        call.y = dy;
        sim::LogCall(call);
    }
    if (lprc == nullptr)
        return FALSE;
    // The platform adds without overflow checks; wrap rather than invoke undefined behaviour.
    lprc->left = static_cast<LONG>(static_cast<uint32_t>(lprc->left) + static_cast<uint32_t>(dx));
    lprc->right = static_cast<LONG>(static_cast<uint32_t>(lprc->right) + static_cast<uint32_t>(dx));
    lprc->top = static_cast<LONG>(static_cast<uint32_t>(lprc->top) + static_cast<uint32_t>(dy));
    lprc->bottom =
        static_cast<LONG>(static_cast<uint32_t>(lprc->bottom) + static_cast<uint32_t>(dy));
    return TRUE;
}
