// The framework's dialog: built from a template among the module's resources and run modally.
#pragma once

#include "framework/win32/wnd.h"

#include <windows.h>

class CDataExchange;

class CDialog : public CWnd
{
  public:
    CDialog(UINT nIDTemplate, CWnd* pParentWnd);
    ~CDialog() override;

    // IDOK or IDCANCEL as its own OK or Cancel ended it; -1 when the template is missing, the
    // window cannot be created, or the run ended otherwise: the host's EndDialog, whatever result
    // it gave, the window destroyed from outside, or a quit message, which stays queued.
    virtual INT_PTR DoModal();

    // Runs the exchange one way; FALSE when a step failed (its message has been shown).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    void EndDialog(int nResult);

  protected:
    // The exchange between members and controls; the base class has none.
    virtual void DoDataExchange(CDataExchange* pDX);
    // Fills the controls; TRUE lets the platform put the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    // Saves and validates; ends with IDOK only if that succeeded.
    virtual void OnOK();
    // Ends with IDCANCEL at once, without looking at the controls.
    virtual void OnCancel();

  private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // TRUE when it handled an OK or Cancel command.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    HWND m_hWndOwner;
    // Set by the dialog's own end; the platform's EndDialog called by anyone else leaves it.
    BOOL m_bEnded;
    int m_nModalResult;
    // What the exchange attached; they let go of their windows as the dialog's window goes.
    CAttachedControls m_controls;
};
