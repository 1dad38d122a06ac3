#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Pitch correction: the capture window around each target.
void addPitchCorrectionCaptureParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
