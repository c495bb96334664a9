// The room the tests give FormatTransitionSettings: what it promises to need at most.
#pragma once

// "%d,%d" of any two 32-bit values and the NUL.
const int kMaxSettingsText = 24;
