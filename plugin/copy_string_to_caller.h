// Hands a text to the host under the size negotiation of the informational entry points.
#pragma once

#include "platform/windows_api.h"

// *pnSize is the host's stated size: the characters its buffer takes without the NUL (the buffer
// holds one byte more). The steps every text handed over shares: when the stated size, compared
// as a signed number, is smaller than the text, writes the text's length into *pnSize and returns
// -1, and the caller returns -1 leaving the buffer alone; otherwise returns the text's length.
int NegotiateCallerSize(LPCSTR pszText, int* pnSize);

// The negotiation of the informational texts. Too small: as NegotiateCallerSize. Otherwise zeroes
// the first *pnSize bytes, copies the text and its NUL to the start, leaves *pnSize as it was and
// returns the length.
int CopyStringToCaller(LPCSTR pszText, LPSTR pszBuffer, int* pnSize);
