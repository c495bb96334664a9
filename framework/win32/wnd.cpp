// The framework's window object and the list of a dialog's attached controls.
#include "framework/win32/wnd.h"

CWnd::CWnd() : m_hWnd(nullptr), m_pAttachedTo(nullptr), m_pNextAttached(nullptr) {}

CWnd::~CWnd()
{
    // A derived dialog's members go before its CDialog part: the dialog must not reach this
    // object once it is gone.
    if (m_pAttachedTo != nullptr)
        m_pAttachedTo->Remove(*this);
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

CAttachedControls::CAttachedControls() : m_pFirst(nullptr) {}

CAttachedControls::~CAttachedControls()
{
    DetachAll();
}

BOOL CAttachedControls::Attach(CWnd& control, HWND hWnd)
{
    if (!control.Attach(hWnd))
        return FALSE;
    control.m_pAttachedTo = this;
    control.m_pNextAttached = m_pFirst;
    m_pFirst = &control;
    return TRUE;
}

void CAttachedControls::Remove(CWnd& control)
{
    CWnd** ppLink = &m_pFirst;
    while (*ppLink != nullptr && *ppLink != &control)
        ppLink = &(*ppLink)->m_pNextAttached;
    if (*ppLink != nullptr)
        *ppLink = control.m_pNextAttached;
    control.m_pAttachedTo = nullptr;
    control.m_pNextAttached = nullptr;
}

void CAttachedControls::DetachAll()
{
    while (m_pFirst != nullptr)
    {
        CWnd* pControl = m_pFirst;
        m_pFirst = pControl->m_pNextAttached;
        pControl->m_pAttachedTo = nullptr;
        pControl->m_pNextAttached = nullptr;
        pControl->Detach();
    }
}
