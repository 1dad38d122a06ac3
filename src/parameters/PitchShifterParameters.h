#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The pitch shifter's own parameters: algorithm, shift, switch, octaver, Smooth engine, resampler.
void addPitchShifterParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
