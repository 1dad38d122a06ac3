#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Pitch correction: switch, engine, MIDI mode, correction and vibrato.
void addPitchCorrectionParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
