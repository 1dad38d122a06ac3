#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Detection range, detector, key, scale and per-note choices shared by the voice effects.
void addPitchDetectionParameters (ParameterList& list);
} // namespace qs::core
