// The framework's object for an up-down control.
#include "framework/win32/spin_button_ctrl.h"

#include <commctrl.h>

void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower));
}
