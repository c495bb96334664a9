// Dialog data exchange: attach, text and range steps, and what a failed step does.
#include "framework/win32/data_exchange.h"

#include "framework/integer_rule.h"
#include "framework/validation_prompts.h"
#include "framework/win32/message_box.h"
#include "framework/win32/wnd.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, CAttachedControls* pControls, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_bFailed(FALSE), m_pDlgWnd(pDlgWnd),
      m_pControls(pControls), m_hWndLastControl(nullptr)
{
}

// Remembers the control for Fail, which is how DDV_MinMaxInt, given no control ID, finds the box
// to select. A range check must therefore follow the DDX_Text of its own box.
HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    m_hWndLastControl = GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    return m_hWndLastControl;
}

void CDataExchange::Fail()
{
    if (m_hWndLastControl != nullptr)
    {
        SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so typing replaces it.
        SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    // Later steps return at once when this is set, so one exchange prompts for its first failure
    // only.
    m_bFailed = TRUE;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control)
{
    if (pDX->m_bFailed || control.m_hWnd != nullptr)
        return;
    HWND hWndCtrl = GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
    if (hWndCtrl != nullptr)
        pDX->m_pControls->Attach(control, hWndCtrl);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate)
    {
        // The longest value, -2147483648, takes 11 characters and the NUL.
        char szText[16];
        wsprintfA(szText, "%d", value);
        SetWindowTextA(hWndCtrl, szText);
        return;
    }

    // At most 31 characters; the rest of a longer text is never looked at.
    char szText[kMaxIntegerTextLength + 1] = "";
    GetWindowTextA(hWndCtrl, szText, sizeof(szText));
    INT nValue = value;
    if (!ReadDialogInteger(szText, &nValue))
    {
        FrameworkMessageBox(kPromptNotAnInteger);
        pDX->Fail();
        return;
    }
    value = nValue;
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Only saving is checked, so loading can display an out-of-range number. As value is a copy, a
    // rejected number that DDX_Text has stored stays in the caller's variable; m_bFailed tells of
    // the rejection.
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    if (value >= minVal && value <= maxVal)
        return;
    char szPrompt[kMaxPromptText];
    FormatRangePrompt(minVal, maxVal, szPrompt);
    FrameworkMessageBox(szPrompt);
    pDX->Fail();
}
