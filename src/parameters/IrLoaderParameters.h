#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The impulse-response loader: switch, mix, output gain.
void addIrLoaderParameters (ParameterList& list);
} // namespace qs::core
