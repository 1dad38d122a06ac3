#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Switches a host automates to step or select presets, reset to the initial sound, undo and redo.
void addHostTriggerParameters (ParameterList& list);
} // namespace qs::core
