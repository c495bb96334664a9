// The stand-in's own access to the call log.
#pragma once

#include "platform/sim/sim_control.h"

namespace sim
{

bool IsLogEnabled();
void LogCall(const Call& call);

} // namespace sim
