#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The harmonizer and its four voices.
void addHarmonizerParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
