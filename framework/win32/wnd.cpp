// The framework's window object.
#include "framework/win32/wnd.h"

CWnd::CWnd() : m_hWnd(nullptr), m_pNextAttached(nullptr) {}

CWnd::~CWnd()
{
    DestroyWindow();
}

HWND CWnd::GetSafeHwnd() const
{
    return m_hWnd;
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (m_hWnd != nullptr || hWnd == nullptr)
        return FALSE;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    HWND hWnd = Detach();
    return ::DestroyWindow(hWnd);
}

LRESULT CWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, uMsg, wParam, lParam);
}
