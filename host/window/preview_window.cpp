// The --window mode of the preview host: a real window the plug-in draws into.
#include "host/window/preview_window.h"

#include "host/common/error_text.h"
#include "host/common/host_output.h"
#include "host/common/stopwatch.h"
#include "host/recorder/block_tracker.h"
#include "host/window/window_class.h"

#include <cstdio>

namespace
{

const wchar_t kWindowClass[] = L"DissolvePreviewWindow";
const UINT kPlayMessage = WM_APP + 2;
const UINT_PTR kStartTimer = 1;
// The old page stays on screen this long before the effect starts.
const UINT kStartDelay = 1000;
// The strip needs room for its text even below a narrow page.
const int kMinClientWidth = 360;
const int kStripPadding = 4;
const DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
const wchar_t kKeysText[] = L"Click or Space: cut short   Enter: play again   Esc: end";

} // namespace

CPreviewWindow::CPreviewWindow(CPluginModule& module, const CPageImage& oldPage,
                               const CPageImage& newPage, const std::string& strSettings,
                               int nBlockSize)
    : m_module(module), m_oldPage(oldPage), m_newPage(newPage), m_strSettings(strSettings),
      m_nBlockSize(nBlockSize), m_hWnd(nullptr), m_hFont(nullptr), m_nStripHeight(0),
      m_nClientWidth(0), m_bPlaying(false)
{
}

CPreviewWindow::~CPreviewWindow()
{
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
}

// Two lines: the keys, and what the last run showed.
int CPreviewWindow::StripHeight(HFONT hFont)
{
    HDC hScreen = GetDC(nullptr);
    HGDIOBJ hOldFont = SelectObject(hScreen, hFont);
    TEXTMETRICW tm = {};
    GetTextMetricsW(hScreen, &tm);
    SelectObject(hScreen, hOldFont);
    ReleaseDC(nullptr, hScreen);
    return 2 * tm.tmHeight + 3 * kStripPadding;
}

int CPreviewWindow::ClientWidthFor(int nPageWidth)
{
    return nPageWidth > kMinClientWidth ? nPageWidth : kMinClientWidth;
}

bool CPreviewWindow::PlaceWindow(int nPageWidth, int nPageHeight, int nStripHeight, RECT& rcWindow,
                                 std::string& strError)
{
    // Reading back a page that lies partly off the screen would report a false cut.
    const int nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    rcWindow = {0, 0, ClientWidthFor(nPageWidth), nPageHeight + nStripHeight};
    AdjustWindowRect(&rcWindow, kWindowStyle, FALSE);
    const int nWidth = rcWindow.right - rcWindow.left;
    const int nHeight = rcWindow.bottom - rcWindow.top;
    if (nWidth > nScreenWidth || nHeight > nScreenHeight)
    {
        strError = "the page is " + std::to_string(nPageWidth) + "x" + std::to_string(nPageHeight) +
                   "; its window needs " + std::to_string(nWidth) + "x" + std::to_string(nHeight) +
                   ", more than the screen's " + std::to_string(nScreenWidth) + "x" +
                   std::to_string(nScreenHeight) +
                   " (--gif with --gif-width records a page of any size)";
        return false;
    }
    // Centred, so that every part of it is on the screen.
    OffsetRect(&rcWindow, (nScreenWidth - nWidth) / 2 - rcWindow.left,
               (nScreenHeight - nHeight) / 2 - rcWindow.top);
    return true;
}

bool CPreviewWindow::CheckFitsTheScreen(int nPageWidth, int nPageHeight, std::string& strError)
{
    RECT rcWindow;
    return PlaceWindow(nPageWidth, nPageHeight,
                       StripHeight(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), rcWindow,
                       strError);
}

bool CPreviewWindow::Run(std::string& strError)
{
    if (!m_shown.CreateCopyOf(m_oldPage, strError))
        return false;
    m_hFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    m_nClientWidth = ClientWidthFor(m_oldPage.GetWidth());
    m_nStripHeight = StripHeight(m_hFont);
    RECT rcWindow;
    if (!PlaceWindow(m_oldPage.GetWidth(), m_oldPage.GetHeight(), m_nStripHeight, rcWindow,
                     strError))
        return false;

    DWORD dwError = RegisterHostWindowClass(
        kWindowClass, WindowProc, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)),
        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    if (dwError != ERROR_SUCCESS)
    {
        strError = "cannot register the preview window class: " + DescribeWin32Error(dwError);
        return false;
    }
    m_strStatus = L"The effect starts in a second.";
    m_hWnd = CreateWindowExW(0, kWindowClass, L"Dissolve preview", kWindowStyle, rcWindow.left,
                             rcWindow.top, rcWindow.right - rcWindow.left,
                             rcWindow.bottom - rcWindow.top, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    if (m_hWnd == nullptr)
    {
        strError = "cannot create the preview window: " + DescribeWin32Error(GetLastError()) +
                   " (is there a display?)";
        return false;
    }
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    UpdateWindow(m_hWnd);
    SetForegroundWindow(m_hWnd);
    SetTimer(m_hWnd, kStartTimer, kStartDelay, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    m_hWnd = nullptr;
    strError = m_strError;
    return m_strError.empty();
}

LRESULT CALLBACK CPreviewWindow::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE)
    {
        const CREATESTRUCTW* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        CPreviewWindow* pCreating = static_cast<CPreviewWindow*>(pCreate->lpCreateParams);
        // Messages arrive before CreateWindowExW returns the handle.
        pCreating->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreating));
    }
    CPreviewWindow* pThis =
        reinterpret_cast<CPreviewWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pThis == nullptr)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    return pThis->OnMessage(uMsg, wParam, lParam);
}

LRESULT CPreviewWindow::OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_TIMER:
        if (wParam == kStartTimer)
        {
            KillTimer(m_hWnd, kStartTimer);
            PostMessageW(m_hWnd, kPlayMessage, 0, 0);
        }
        return 0;
    case kPlayMessage:
        OnPlay();
        return 0;
    case WM_KEYDOWN:
        if (!m_bPlaying && wParam == VK_RETURN)
        {
            BitBlt(m_shown.GetDC(), 0, 0, m_shown.GetWidth(), m_shown.GetHeight(),
                   m_oldPage.GetDC(), 0, 0, SRCCOPY);
            InvalidateRect(m_hWnd, nullptr, FALSE);
            SetStatus(L"The effect starts again in a second.");
            SetTimer(m_hWnd, kStartTimer, kStartDelay, nullptr);
        }
        else if (!m_bPlaying && wParam == VK_ESCAPE)
            DestroyWindow(m_hWnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
    }
}

void CPreviewWindow::SetStatus(const std::wstring& strStatus)
{
    m_strStatus = strStatus;
    RECT rcStrip = {0, m_oldPage.GetHeight(), m_nClientWidth,
                    m_oldPage.GetHeight() + m_nStripHeight};
    InvalidateRect(m_hWnd, &rcStrip, TRUE);
}

void CPreviewWindow::DrawStatus(HDC hDC)
{
    RECT rcStrip = {0, m_oldPage.GetHeight(), m_nClientWidth,
                    m_oldPage.GetHeight() + m_nStripHeight};
    FillRect(hDC, &rcStrip, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ hOldFont = SelectObject(hDC, m_hFont);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, GetSysColor(COLOR_BTNTEXT));
    RECT rcLine = rcStrip;
    InflateRect(&rcLine, -kStripPadding, -kStripPadding);
    const int nLine = (m_nStripHeight - 3 * kStripPadding) / 2;
    rcLine.bottom = rcLine.top + nLine;
    DrawTextW(hDC, kKeysText, -1, &rcLine, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    OffsetRect(&rcLine, 0, nLine + kStripPadding);
    DrawTextW(hDC, m_strStatus.c_str(), -1, &rcLine,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hDC, hOldFont);
}

void CPreviewWindow::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hDC = BeginPaint(m_hWnd, &ps);
    // While the plug-in draws into the window, what it has drawn is the only copy there is.
    if (!m_bPlaying)
    {
        BitBlt(hDC, 0, 0, m_shown.GetWidth(), m_shown.GetHeight(), m_shown.GetDC(), 0, 0, SRCCOPY);
        RECT rcRight = {m_shown.GetWidth(), 0, m_nClientWidth, m_shown.GetHeight()};
        FillRect(hDC, &rcRight, GetSysColorBrush(COLOR_BTNFACE));
    }
    DrawStatus(hDC);
    EndPaint(m_hWnd, &ps);
}

void CPreviewWindow::OnPlay()
{
    HDC hDC = GetDC(m_hWnd);
    if (hDC == nullptr)
    {
        m_strError =
            "cannot get the window's device context: " + DescribeWin32Error(GetLastError());
        DestroyWindow(m_hWnd);
        return;
    }
    const int nWidth = m_newPage.GetWidth();
    const int nHeight = m_newPage.GetHeight();
    BitBlt(hDC, 0, 0, nWidth, nHeight, m_shown.GetDC(), 0, 0, SRCCOPY);
    m_strStatus = L"Playing.";
    DrawStatus(hDC);

    m_bPlaying = true;
    PrintLine("playing:  into the window");
    CStopwatch stopwatch;
    m_module.DoPageTransition(hDC, m_newPage.GetDC(), nWidth, nHeight, 0, 0, m_strSettings);
    const double dMilliseconds = stopwatch.ElapsedMs();
    m_bPlaying = false;

    // Read back what the window shows, to tell how much of the effect was shown.
    BitBlt(m_shown.GetDC(), 0, 0, nWidth, nHeight, hDC, 0, 0, SRCCOPY);
    GdiFlush();
    CBlockTracker tracker(m_oldPage.GetPixels(), m_newPage.GetPixels(), nWidth, nHeight,
                          m_nBlockSize);
    tracker.LookAt(m_shown.GetPixels());
    const size_t nDifferent = CountDifferentPixels(m_shown, m_newPage);
    char szLine[256];
    wchar_t szStatus[256];
    if (nDifferent == 0)
    {
        std::snprintf(szLine, sizeof(szLine), "played:   %.1f ms, the window shows the new page",
                      dMilliseconds);
        std::swprintf(szStatus, 256, L"Played in %.1f ms: the whole effect.", dMilliseconds);
    }
    else
    {
        const int nVisible = tracker.GetVisibleCount();
        const int nPercent =
            nVisible > 0 ? static_cast<int>(100LL * tracker.GetSeenCount() / nVisible) : 0;
        std::snprintf(szLine, sizeof(szLine),
                      "played:   %.1f ms, cut short with %d of %d blocks shown (%d%%); the "
                      "window shows the new page",
                      dMilliseconds, tracker.GetSeenCount(), nVisible, nPercent);
        std::swprintf(szStatus, 256, L"Cut short after %.0f ms with %d%% of the blocks shown.",
                      dMilliseconds, nPercent);
        // The host's page comes after the transition, however it ended.
        BitBlt(hDC, 0, 0, nWidth, nHeight, m_newPage.GetDC(), 0, 0, SRCCOPY);
        BitBlt(m_shown.GetDC(), 0, 0, nWidth, nHeight, m_newPage.GetDC(), 0, 0, SRCCOPY);
    }
    ReleaseDC(m_hWnd, hDC);
    PrintLine(szLine);
    SetStatus(szStatus);
}
