#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The plain looper's commands and gain, the looper section's settings and the choice of looper.
void addLooperParameters (ParameterList& list);
} // namespace qs::core
