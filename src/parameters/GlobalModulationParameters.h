#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Rate, smoothing and ratio of the global modulation.
void addGlobalModulationParameters (ParameterList& list);
} // namespace qs::core
