#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace qs::core
{
// Most channels an audio file may claim. The framework's WAV and AIFF readers need a whole frame
// in a block of 5760 bytes (1440 channels of 32 bits) and never finish with more.
constexpr int largestAudioFileChannels = 1024;

// What is wrong with a reader's header for the framework to decode it whole, or empty: no
// channels, more than largestAudioFileChannels, or AIFF samples other than integers of 8, 16, 24
// or 32 bits or floats of 32 (its reader decodes nothing of other sizes, or noise). The text
// continues "the file ...", as in "it has 5000 channels, more than 1024".
juce::String audioHeaderProblem (const juce::AudioFormatReader& reader);
} // namespace qs::core
