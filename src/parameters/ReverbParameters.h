#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The reverb: room size, damping, width, tone filter, mix, switch, spillover.
void addReverbParameters (ParameterList& list);
} // namespace qs::core
