#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The six-slot looper's commands, main gain, slot gains and tied-buffers switch.
void addAdvancedLooperParameters (ParameterList& list);
} // namespace qs::core
