#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The breath control.
void addBreathParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
