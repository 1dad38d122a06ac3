#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The three-band saturator.
void addAmpParameters (ParameterList& list);
} // namespace qs::core
