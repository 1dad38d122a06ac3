#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The saturator's formula amount and its four knobs.
void addAmpFormulaParameters (ParameterList& list);
} // namespace qs::core
