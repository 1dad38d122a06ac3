#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace qs::core
{
// The layout's parameters in host order while the group builders fill it.
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;
} // namespace qs::core
