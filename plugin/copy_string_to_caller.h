// Hands a constant text to the host under the size negotiation of the informational entry points.
#pragma once

#include "platform/windows_api.h"

// *pnSize is the host's stated size: the characters its buffer takes without the NUL (the buffer
// holds one byte more). Too small, compared as signed numbers: writes the text's length into
// *pnSize, returns -1 and leaves the buffer alone. Otherwise zeroes the first *pnSize bytes,
// copies the text and its NUL to the start, leaves *pnSize as it was and returns the length.
int CopyStringToCaller(LPCSTR pszText, LPSTR pszBuffer, int* pnSize);
