// The settings call's work in the dialog room: two settings in, two settings out.
#pragma once

#include "settings_text/transition_settings.h"

// Runs the dialog on settings; returns the accepted values after OK, and settings as given after
// Cancel or when the dialog could not run.
TransitionSettings EditSettings(TransitionSettings settings);
