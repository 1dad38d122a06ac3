#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::core
{
// The processor's complete parameter set, group by group.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace qs::core
