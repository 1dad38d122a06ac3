#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The input stage's noise gate and filter-band denoiser.
void addDenoiseParameters (ParameterList& list);
} // namespace qs::core
