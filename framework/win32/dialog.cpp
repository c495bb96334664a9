// The framework's dialog, run in the platform's modal loop: owner, disabling, centring, its end.
#include "framework/win32/dialog.h"

#include "framework/win32/data_exchange.h"
#include "framework/win32/win_app.h"

#include <commctrl.h>

namespace
{

// The calling thread's active window, raised to a window that is not a child and then to its last
// active pop-up: the window the user was working in.
HWND FindOwner(CWnd* pParentWnd)
{
    HWND hWnd = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
    if (hWnd == nullptr)
        hWnd = GetActiveWindow();
    while (hWnd != nullptr && (GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) != 0)
        hWnd = GetParent(hWnd);
    if (hWnd != nullptr)
        hWnd = GetLastActivePopup(hWnd);
    return hWnd;
}

// The owner and the top-level window above it, as the host had them. The platform's loop disables
// the owner and its EndDialog enables it again (Wine's even when it had found it disabled); this
// disables the window above, and when the run is over puts each back as it was: the owner too
// when the run ended without EndDialog (a quit, the window destroyed from outside).
class CModalOwner
{
  public:
    explicit CModalOwner(HWND hWndOwner)
        : m_hWndOwner(hWndOwner), m_hWndTop(nullptr), m_bOwnerEnabled(FALSE), m_bTopEnabled(FALSE)
    {
        if (m_hWndOwner == nullptr)
            return;
        m_bOwnerEnabled = IsWindowEnabled(m_hWndOwner);
        // For a top-level window GetParent gives the owner, so this climbs the owner chain.
        HWND hWndTop = m_hWndOwner;
        while (HWND hWndUp = GetParent(hWndTop))
            hWndTop = hWndUp;
        if (hWndTop == m_hWndOwner)
            return;
        m_hWndTop = hWndTop;
        m_bTopEnabled = IsWindowEnabled(m_hWndTop);
        if (m_bTopEnabled)
            EnableWindow(m_hWndTop, FALSE);
    }

    ~CModalOwner()
    {
        Restore();
    }

    CModalOwner(const CModalOwner&) = delete;
    CModalOwner& operator=(const CModalOwner&) = delete;

    // Either may be gone by now: the host may have closed the window that owned the dialog.
    void Restore()
    {
        RestoreWindow(m_hWndTop, m_bTopEnabled);
        RestoreWindow(m_hWndOwner, m_bOwnerEnabled);
        m_hWndTop = nullptr;
        m_hWndOwner = nullptr;
    }

  private:
    static void RestoreWindow(HWND hWnd, BOOL bEnabled)
    {
        if (hWnd == nullptr || !IsWindow(hWnd))
            return;
        if ((IsWindowEnabled(hWnd) != FALSE) != (bEnabled != FALSE))
            EnableWindow(hWnd, bEnabled);
    }

    HWND m_hWndOwner;
    HWND m_hWndTop;
    BOOL m_bOwnerEnabled;
    BOOL m_bTopEnabled;
};

// Over a visible, not minimised owner, otherwise over the work area; then inside the work area.
void CenterDialog(HWND hWnd, HWND hWndOwner)
{
    RECT rcDlg;
    GetWindowRect(hWnd, &rcDlg);
    const int cx = rcDlg.right - rcDlg.left;
    const int cy = rcDlg.bottom - rcDlg.top;

    HMONITOR hMonitor =
        MonitorFromWindow(hWndOwner != nullptr ? hWndOwner : hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfoA(hMonitor, &mi))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &mi.rcWork, 0);
    const RECT rcWork = mi.rcWork;

    RECT rcCenter = rcWork;
    if (hWndOwner != nullptr && IsWindowVisible(hWndOwner) && !IsIconic(hWndOwner))
        GetWindowRect(hWndOwner, &rcCenter);

    int x = (rcCenter.left + rcCenter.right) / 2 - cx / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - cy / 2;
    if (x + cx > rcWork.right)
        x = rcWork.right - cx;
    if (x < rcWork.left)
        x = rcWork.left;
    if (y + cy > rcWork.bottom)
        y = rcWork.bottom - cy;
    if (y < rcWork.top)
        y = rcWork.top;
    SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd), m_hWndOwner(nullptr), m_bEnded(FALSE),
      m_nModalResult(-1)
{
}

CDialog::~CDialog()
{
    DestroyWindow();
    m_controls.DetachAll();
}

INT_PTR CDialog::DoModal()
{
    // The up-down class must exist before the template's controls are created.
    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_UPDOWN_CLASS;
    InitCommonControlsEx(&icc);

    HINSTANCE hInstance = GetFrameworkResourceHandle();
    HRSRC hResource = FindResourceA(hInstance, MAKEINTRESOURCEA(m_nIDTemplate), RT_DIALOG);
    if (hResource == nullptr)
        return -1;
    HGLOBAL hTemplate = LoadResource(hInstance, hResource);
    LPCDLGTEMPLATEA pTemplate =
        hTemplate != nullptr ? static_cast<LPCDLGTEMPLATEA>(LockResource(hTemplate)) : nullptr;
    if (pTemplate == nullptr)
        return -1;

    m_hWndOwner = FindOwner(m_pParentWnd);
    CModalOwner modalOwner(m_hWndOwner);
    m_bEnded = FALSE;
    m_nModalResult = -1;
    // The platform's loop shows the dialog when the queue first goes idle and honours EndDialog
    // in every state of the window; a quit message ends it too, and it posts the quit again with
    // its code. Its result is not the dialog's: it is whatever code the host gave EndDialog, and
    // 1 after a quit under Wine, so only the dialog's own end is taken.
    DialogBoxIndirectParamA(hInstance, pTemplate, m_hWndOwner, DialogProc,
                            reinterpret_cast<LPARAM>(this));
    modalOwner.Restore();
    // A run that ended without EndDialog (a quit, the window destroyed) leaves no window active.
    if (m_hWndOwner != nullptr && IsWindow(m_hWndOwner) && GetActiveWindow() == nullptr)
        SetActiveWindow(m_hWndOwner);
    return m_bEnded ? m_nModalResult : -1;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, &m_controls, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = TRUE;
    // The platform's loop ends once the message that led here has been handled.
    if (m_hWnd != nullptr)
        ::EndDialog(m_hWnd, nResult);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Buttons, Enter, Esc and the close box send code 0 (BN_CLICKED); an accelerator sends 1, with
// no control.
BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nCode = HIWORD(wParam);
    if (nCode != BN_CLICKED && (nCode != 1 || lParam != 0))
        return FALSE;
    switch (LOWORD(wParam))
    {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG)
    {
        CDialog* pDlg = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
        pDlg->m_hWnd = hWnd;
        const BOOL bDefaultFocus = pDlg->OnInitDialog();
        // After the set-up and before the platform's loop first shows it.
        CenterDialog(hWnd, pDlg->m_hWndOwner);
        return bDefaultFocus;
    }

    CDialog* pDlg = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hWnd, DWLP_USER));
    if (pDlg == nullptr)
        return FALSE;
    switch (uMsg)
    {
    case WM_COMMAND:
        return pDlg->OnCommand(wParam, lParam);
    case WM_NCDESTROY:
        SetWindowLongPtrA(hWnd, DWLP_USER, 0);
        pDlg->m_hWnd = nullptr;
        pDlg->m_controls.DetachAll();
        break;
    }
    return FALSE;
}
