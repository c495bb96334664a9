// The framework's dialog and its modal run: owner, disabling, centring, the loop and the ending.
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

// Disables the owner and the top-level window above it while the dialog runs, and enables again
// only what it disabled.
class CModalOwner
{
  public:
    explicit CModalOwner(HWND hWndOwner)
        : m_hWndOwner(hWndOwner), m_hWndTop(nullptr), m_bOwnerDisabled(FALSE), m_bTopDisabled(FALSE)
    {
        if (m_hWndOwner == nullptr)
            return;
        // For a top-level window GetParent gives the owner, so this climbs the owner chain.
        m_hWndTop = m_hWndOwner;
        while (HWND hWndUp = GetParent(m_hWndTop))
            m_hWndTop = hWndUp;
        if (IsWindowEnabled(m_hWndOwner))
        {
            EnableWindow(m_hWndOwner, FALSE);
            m_bOwnerDisabled = TRUE;
        }
        if (m_hWndTop != m_hWndOwner && IsWindowEnabled(m_hWndTop))
        {
            EnableWindow(m_hWndTop, FALSE);
            m_bTopDisabled = TRUE;
        }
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
        if (m_bTopDisabled && IsWindow(m_hWndTop))
            EnableWindow(m_hWndTop, TRUE);
        if (m_bOwnerDisabled && IsWindow(m_hWndOwner))
            EnableWindow(m_hWndOwner, TRUE);
        m_bTopDisabled = FALSE;
        m_bOwnerDisabled = FALSE;
    }

  private:
    HWND m_hWndOwner;
    HWND m_hWndTop;
    BOOL m_bOwnerDisabled;
    BOOL m_bTopDisabled;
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
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd), m_bEnded(FALSE), m_nModalResult(-1),
      m_bHideAnnounced(FALSE), m_bHiddenUnannounced(FALSE)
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

    HWND hWndOwner = FindOwner(m_pParentWnd);
    CModalOwner modalOwner(hWndOwner);

    m_bEnded = FALSE;
    m_nModalResult = -1;
    m_bHideAnnounced = FALSE;
    m_bHiddenUnannounced = FALSE;
    // The template has no WS_VISIBLE: the window stays hidden through the set-up and the centring.
    HWND hWnd = CreateDialogIndirectParamA(hInstance, pTemplate, hWndOwner, DialogProc,
                                           reinterpret_cast<LPARAM>(this));
    if (hWnd == nullptr)
        return -1;
    CenterDialog(hWnd, hWndOwner);

    WPARAM wQuitCode = 0;
    const BOOL bQuit = !m_bEnded && RunModalLoop(&wQuitCode);
    // A window destroyed from outside (the host closing the owner) leaves m_nModalResult at -1.
    const int nResult = bQuit ? -1 : m_nModalResult;

    // Hide first and give the host its windows back before destroying, so that the host's window,
    // not another application's, becomes active.
    const BOOL bWasActive = GetActiveWindow() == hWnd;
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    modalOwner.Restore();
    if (bWasActive && hWndOwner != nullptr)
        SetActiveWindow(hWndOwner);
    // Its WM_NCDESTROY lets go of the attached controls.
    DestroyWindow();

    // The host's own loop must still see the quit, with the code it was given.
    if (bQuit)
        PostQuitMessage(static_cast<int>(wQuitCode));
    return nResult;
}

// TRUE when a quit message ended the loop; its exit code goes to *pwQuitCode. Whatever ends the
// run is seen at once: the end is checked after every message, and the wait returns for a sent
// message too (the peek then handles it), where GetMessage would handle it and go on waiting.
// Nothing is posted to wake the loop, so nothing of the run can be left in the host's queue.
BOOL CDialog::RunModalLoop(WPARAM* pwQuitCode)
{
    BOOL bShown = m_hWnd != nullptr && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
    for (;;)
    {
        if (IsModalRunOver())
            return FALSE;
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // A sent message handled inside the peek may have ended the run.
            if (IsModalRunOver())
                return FALSE;
            if (bShown)
            {
                MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            }
            else
            {
                ShowWindow(m_hWnd, SW_SHOWNORMAL);
                bShown = TRUE;
            }
            continue;
        }
        if (msg.message == WM_QUIT)
        {
            *pwQuitCode = msg.wParam;
            return TRUE;
        }
        // A sent message inside the peek may have destroyed the window.
        if (m_hWnd == nullptr || !IsDialogMessageA(m_hWnd, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// Over when the window is gone (its WM_NCDESTROY cleared m_hWnd, and the result stays -1), when
// the dialog ended itself, or when it was hidden unannounced while it still exists: that is
// the platform's EndDialog, which ends the run as Cancel.
BOOL CDialog::IsModalRunOver()
{
    if (m_hWnd == nullptr)
        return TRUE;
    if (m_bHiddenUnannounced && !m_bEnded)
        EndDialog(IDCANCEL);
    return m_bEnded;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, &m_controls, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::EndDialog(int nResult)
{
    // The modal loop notices after the message that led here has been handled.
    m_nModalResult = nResult;
    m_bEnded = TRUE;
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

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG)
    {
        CDialog* pDlg = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
        pDlg->m_hWnd = hWnd;
        return pDlg->OnInitDialog();
    }

    CDialog* pDlg = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hWnd, DWLP_USER));
    if (pDlg == nullptr)
        return FALSE;
    switch (uMsg)
    {
    case WM_COMMAND:
        // Buttons, Enter, Esc and the close box all arrive as BN_CLICKED (0).
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        if (LOWORD(wParam) == IDOK)
        {
            pDlg->OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL)
        {
            pDlg->OnCancel();
            return TRUE;
        }
        break;
    case WM_SHOWWINDOW:
        pDlg->m_bHideAnnounced = wParam == FALSE;
        break;
    case WM_WINDOWPOSCHANGED:
        if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW) != 0)
        {
            if (!pDlg->m_bHideAnnounced)
                pDlg->m_bHiddenUnannounced = TRUE;
            pDlg->m_bHideAnnounced = FALSE;
        }
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrA(hWnd, DWLP_USER, 0);
        pDlg->m_hWnd = nullptr;
        pDlg->m_controls.DetachAll();
        break;
    }
    return FALSE;
}
