#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The test signal generator: switch, signal type, frequency, gain, sweep and vinyl settings.
void addTestGeneratorParameters (ParameterList& list);
} // namespace qs::core
