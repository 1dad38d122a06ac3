#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Pitch correction: mono or poly voice, mix and the poly settings.
void addPitchCorrectionVoiceParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
