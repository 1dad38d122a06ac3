#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The saturator's auto gain switch.
void addAmpAutoGainParameter (ParameterList& list);
} // namespace qs::core
