// The settings dialog: its exchange (delay before block size) and the ranges of its up-down
// controls.
#include "settings_dialog/dissolve_settings_dlg.h"

#include "framework/win32/data_exchange.h"
#include "resources/resource.h"
#include "settings_text/transition_settings.h"

CDissolveSettingsDlg::CDissolveSettingsDlg(CWnd* pParent)
    : CDialog(IDD_DISSOLVE_SETTINGS, pParent), m_nDelay(0), m_nBlockSize(0)
{
}

void CDissolveSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPIN_BLOCK_SIZE, m_spinBlockSize);
    DDX_Control(pDX, IDC_SPIN_DELAY, m_spinDelay);
    DDX_Text(pDX, IDC_DELAY, m_nDelay);
    DDV_MinMaxInt(pDX, m_nDelay, kMinDelay, kMaxDelay);
    DDX_Text(pDX, IDC_BLOCK_SIZE, m_nBlockSize);
    DDV_MinMaxInt(pDX, m_nBlockSize, kMinBlockSize, kMaxBlockSize);
}

BOOL CDissolveSettingsDlg::OnInitDialog()
{
    // The filling exchange attaches the up-down members; only then can their ranges be set.
    CDialog::OnInitDialog();
    m_spinDelay.SetRange(kMinDelay, kMaxDelay);             // UDM_SETRANGE 0, 100
    m_spinBlockSize.SetRange(kMinBlockSize, kMaxBlockSize); // UDM_SETRANGE 0, 0x4012C
    // The platform puts the focus on the first tab stop, the OK button.
    return TRUE;
}
