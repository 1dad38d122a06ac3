#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The formant and pitch shifter of the voice.
void addFormantShifterParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
