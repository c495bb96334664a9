// The texts the data exchange shows when a box does not hold an acceptable integer.
#pragma once

#include "platform/windows_api.h"

extern const char kPromptNotAnInteger[];
// "%1" and "%2" stand for the lower and the upper bound.
extern const char kPromptIntegerRange[];

// Enough for the range prompt with two bounds of 11 characters each, and the NUL.
const int kMaxPromptText = 64;

// Writes kPromptIntegerRange with both bounds in "%ld" form into pszOut (kMaxPromptText bytes).
void FormatRangePrompt(LONG nMin, LONG nMax, LPSTR pszOut);
