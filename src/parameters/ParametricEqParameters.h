#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// One parametric EQ of up to 32 bands.
void addParametricEqParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
