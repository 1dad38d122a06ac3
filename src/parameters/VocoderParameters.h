#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The vocoder, talkbox and robot voice.
void addVocoderParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
