// The "Dissolve Effect Properties" dialog: block size and delay, each with an up-down control.
#pragma once

#include "framework/win32/dialog.h"
#include "framework/win32/spin_button_ctrl.h"

class CDissolveSettingsDlg : public CDialog
{
  public:
    explicit CDissolveSettingsDlg(CWnd* pParent);

    CSpinButtonCtrl m_spinBlockSize;
    CSpinButtonCtrl m_spinDelay;
    int m_nDelay;     // milliseconds, 0 to 100 once accepted
    int m_nBlockSize; // pixels, 4 to 300 once accepted

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
