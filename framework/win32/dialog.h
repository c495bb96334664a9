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

    // IDOK or IDCANCEL as the dialog ended (IDCANCEL too when the platform's EndDialog ended it);
    // -1 when the template is missing, the window cannot be created, the window is destroyed
    // from outside, or a quit message ends the run (the quit message is posted again).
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
    BOOL RunModalLoop(WPARAM* pwQuitCode);
    BOOL IsModalRunOver();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    BOOL m_bEnded;
    int m_nModalResult;
    // A hide that WM_SHOWWINDOW announced, and one that came unannounced: the platform's
    // EndDialog hides the window without a word, its other hides say so first.
    BOOL m_bHideAnnounced;
    BOOL m_bHiddenUnannounced;
    // What the exchange attached; they let go of their windows as the dialog's window goes.
    CAttachedControls m_controls;
};
