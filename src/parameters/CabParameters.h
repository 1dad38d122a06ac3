#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The cabinet filter chain.
void addCabParameters (ParameterList& list);
} // namespace qs::core
