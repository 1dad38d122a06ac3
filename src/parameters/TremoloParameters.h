#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The tremolo.
void addTremoloParameters (ParameterList& list);
} // namespace qs::core
