// The rule by which the dialog's data exchange reads an integer out of an edit box's text.
#pragma once

#include "platform/windows_api.h"

// The exchange reads no more than this many characters of a box.
const int kMaxIntegerTextLength = 31;

// TRUE and the value in *pnValue when the first kMaxIntegerTextLength characters of pszText are
// an integer: blanks, an optional sign and decimal digits, blanks. A number beyond 32 bits
// saturates. On FALSE *pnValue is left as it was.
BOOL ReadDialogInteger(LPCSTR pszText, INT* pnValue);
