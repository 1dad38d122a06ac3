#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The stereo delay: times or note values, feedback, tone filter, mix, switch, spillover.
void addDelayParameters (ParameterList& list);
} // namespace qs::core
