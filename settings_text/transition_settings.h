// The settings text the host keeps for the effect: "blocksize,delay".
#pragma once

#include "include/dissolve_plugin.h"
#include "platform/windows_api.h"

struct TransitionSettings
{
    INT nBlockSize; // pixels, 4 to 300 after reading
    INT nDelay;     // milliseconds, 0 to 100 after reading
};

// The contract's ranges and defaults, as the public header gives them to hosts.
const INT kDefaultBlockSize = DISSOLVE_DEFAULT_BLOCK_SIZE;
const INT kDefaultDelay = DISSOLVE_DEFAULT_DELAY;
const INT kMinBlockSize = DISSOLVE_MIN_BLOCK_SIZE;
const INT kMaxBlockSize = DISSOLVE_MAX_BLOCK_SIZE;
const INT kMinDelay = DISSOLVE_MIN_DELAY;
const INT kMaxDelay = DISSOLVE_MAX_DELAY;

// Never fails and never writes into the text; a null pointer reads as the empty text.
TransitionSettings ParseTransitionSettings(const char* pszSettings);

// Writes "%d,%d" and its NUL into pszOut; returns the length. 24 bytes suffice for any two
// values: 11 characters each at most, the comma and the NUL.
int FormatTransitionSettings(TransitionSettings settings, LPSTR pszOut);
