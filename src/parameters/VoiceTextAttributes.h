#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::core
{
// Signed semitones with two decimals ("+1.50 st"); typed text read as its leading number.
juce::AudioParameterFloatAttributes signedSemitoneAttributes();

// The value rounded, then the suffix ("12 c"); typed text read as its leading number.
juce::AudioParameterFloatAttributes roundedSuffixAttributes (const juce::String& suffix);
} // namespace qs::core
