// The framework's object for an up-down control.
#pragma once

#include "framework/win32/wnd.h"

class CSpinButtonCtrl : public CWnd
{
  public:
    // UDM_SETRANGE: the upper limit goes in the low word, the lower limit in the high word.
    void SetRange(short nLower, short nUpper);
};
