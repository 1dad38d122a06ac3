#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The output limiter; attack and makeup are retired (kept in the tree, not automatable, read by nothing).
void addLimiterParameters (ParameterList& list);
} // namespace qs::core
