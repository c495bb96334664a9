// Hands a text to the host under the size negotiation: the informational texts' form and the
// settings call's.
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

// The settings call's negotiation. Too small: as NegotiateCallerSize. Otherwise copies only the
// text and its NUL, so the rest of the buffer keeps what it held, leaves *pnSize as it was and
// returns the stated size, not the length.
int CopySettingsToCaller(LPCSTR pszText, LPSTR pszBuffer, int* pnSize);
