#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The test audio player: switch, gain and seven momentary commands.
void addTestPlayerParameters (ParameterList& list);
} // namespace qs::core
