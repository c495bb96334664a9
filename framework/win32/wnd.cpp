// The framework's window object.
#include "framework/win32/wnd.h"

#include "framework/win32/dialog.h"

CWnd::CWnd() : m_hWnd(nullptr), m_pAttachedBy(nullptr), m_pNextAttached(nullptr) {}

CWnd::~CWnd()
{
    // A derived dialog's members go before its CDialog part: the dialog must not reach this
    // object once it is gone.
    if (m_pAttachedBy != nullptr)
        m_pAttachedBy->ForgetControl(*this);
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
