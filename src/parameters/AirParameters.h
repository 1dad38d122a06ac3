#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The exciter and air shelf.
void addAirParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
