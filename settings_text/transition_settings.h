// The settings text the host keeps for the effect: "blocksize,delay".
#pragma once

#include "platform/windows_api.h"

struct TransitionSettings
{
    INT nBlockSize; // pixels, 4 to 300 after reading
    INT nDelay;     // milliseconds, 0 to 100 after reading
};

const INT kDefaultBlockSize = 7;
const INT kDefaultDelay = 1;
const INT kMinBlockSize = 4;
const INT kMaxBlockSize = 300;
const INT kMinDelay = 0;
const INT kMaxDelay = 100;

// Never fails and never writes into the text; a null pointer reads as the empty text.
TransitionSettings ParseTransitionSettings(const char* pszSettings);

// Writes "%d,%d" and its NUL into pszOut; returns the length. 24 bytes suffice for any two
// values: 11 characters each at most, the comma and the NUL.
int FormatTransitionSettings(TransitionSettings settings, LPSTR pszOut);
