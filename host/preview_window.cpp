// The --window mode of the preview host: a real window the plug-in draws into.
#include "host/preview_window.h"

#include "host/host_output.h"

#include <cstdio>

namespace
{

const char kWindowClass[] = "DissolvePreviewWindow";
const UINT kPlayMessage = WM_APP + 2;
const UINT_PTR kStartTimer = 1;
// The old page stays on screen this long before the effect starts.
const UINT kStartDelay = 1000;

} // namespace

CPreviewWindow::CPreviewWindow(CPluginModule& module, const CPageImage& oldPage,
                               const CPageImage& newPage, const std::string& strSettings)
    : m_module(module), m_oldPage(oldPage), m_newPage(newPage), m_strSettings(strSettings),
      m_hWnd(nullptr), m_bPlaying(false)
{
}

CPreviewWindow::~CPreviewWindow()
{
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
}

bool CPreviewWindow::Run(std::string& strError)
{
    if (!m_shown.CreateCopyOf(m_oldPage, strError))
        return false;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
        strError =
            "cannot register the preview window class: " + DescribeWin32Error(GetLastError());
        return false;
    }
    const DWORD dwStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rcWindow = {0, 0, m_oldPage.GetWidth(), m_oldPage.GetHeight()};
    AdjustWindowRect(&rcWindow, dwStyle, FALSE);
    m_hWnd = CreateWindowExA(
        0, kWindowClass, "Dissolve preview: a click or Space cuts it short, Enter replays", dwStyle,
        CW_USEDEFAULT, CW_USEDEFAULT, rcWindow.right - rcWindow.left,
        rcWindow.bottom - rcWindow.top, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (m_hWnd == nullptr)
    {
        strError = "cannot create the preview window: " + DescribeWin32Error(GetLastError());
        return false;
    }
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    UpdateWindow(m_hWnd);
    SetForegroundWindow(m_hWnd);
    SetTimer(m_hWnd, kStartTimer, kStartDelay, nullptr);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    m_hWnd = nullptr;
    strError = m_strError;
    return m_strError.empty();
}

LRESULT CALLBACK CPreviewWindow::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE)
    {
        const CREATESTRUCTA* pCreate = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        CPreviewWindow* pCreating = static_cast<CPreviewWindow*>(pCreate->lpCreateParams);
        // Messages arrive before CreateWindowExA returns the handle.
        pCreating->m_hWnd = hWnd;
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreating));
    }
    CPreviewWindow* pThis =
        reinterpret_cast<CPreviewWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (pThis == nullptr)
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);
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
            PostMessageA(m_hWnd, kPlayMessage, 0, 0);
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
            SetTimer(m_hWnd, kStartTimer, kStartDelay, nullptr);
        }
        else if (!m_bPlaying && wParam == VK_ESCAPE)
            DestroyWindow(m_hWnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(m_hWnd, uMsg, wParam, lParam);
    }
}

void CPreviewWindow::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hDC = BeginPaint(m_hWnd, &ps);
    // While the plug-in draws into the window, what it has drawn is the only copy there is.
    if (!m_bPlaying)
        BitBlt(hDC, 0, 0, m_shown.GetWidth(), m_shown.GetHeight(), m_shown.GetDC(), 0, 0, SRCCOPY);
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

    m_bPlaying = true;
    PrintLine("playing:  into the window");
    LARGE_INTEGER liFrequency, liStart, liEnd;
    QueryPerformanceFrequency(&liFrequency);
    QueryPerformanceCounter(&liStart);
    m_module.DoPageTransition(hDC, m_newPage.GetDC(), nWidth, nHeight, 0, 0, m_strSettings);
    QueryPerformanceCounter(&liEnd);
    m_bPlaying = false;

    // Read back what the window shows, so that repainting keeps it and the result can be told.
    BitBlt(m_shown.GetDC(), 0, 0, nWidth, nHeight, hDC, 0, 0, SRCCOPY);
    ReleaseDC(m_hWnd, hDC);
    size_t nDifferent = CountDifferentPixels(m_shown, m_newPage);
    char szLine[160];
    std::snprintf(szLine, sizeof(szLine), "played:   %.1f ms, %s",
                  1000.0 * static_cast<double>(liEnd.QuadPart - liStart.QuadPart) /
                      static_cast<double>(liFrequency.QuadPart),
                  nDifferent == 0 ? "the window shows the new page"
                                  : "cut short: part of the old page is still shown");
    PrintLine(szLine);
}
