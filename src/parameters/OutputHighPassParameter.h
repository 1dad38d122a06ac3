#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The output stage's 20 Hz high-pass switch.
void addOutputHighPassParameter (ParameterList& list);
} // namespace qs::core
