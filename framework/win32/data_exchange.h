// Dialog data exchange: the steps that move values between a dialog's members and its controls.
#pragma once

#include <windows.h>

class CAttachedControls;
class CWnd;

class CDataExchange
{
  public:
    // Exchanges with the controls of pDlgWnd; those that DDX_Control attaches go on pControls.
    CDataExchange(CWnd* pDlgWnd, CAttachedControls* pControls, BOOL bSaveAndValidate);

    // The edit box that the next range check reports on, and that gets the focus if it fails.
    HWND PrepareEditCtrl(int nIDC);
    // After the step's message box has closed: focus and the whole text of the last edit box,
    // and every later step does nothing.
    void Fail();

    BOOL m_bSaveAndValidate; // TRUE: controls into members, with validation
    BOOL m_bFailed;
    CWnd* m_pDlgWnd;
    CAttachedControls* m_pControls;
    HWND m_hWndLastControl;
};

// Attaches control to the dialog's control nIDC unless it has a window already.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);
// "%d" into the box, or the box's first 31 characters read by the integer rule into value.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// On saving, value must lie in [minVal, maxVal].
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
