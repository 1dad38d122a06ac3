#include "core/AudioFileChecks.h"

namespace qs::core
{
juce::String audioHeaderProblem (const juce::AudioFormatReader& reader)
{
    if (reader.numChannels < 1)
        return "it has no channels";
    if (reader.numChannels > static_cast<unsigned int> (largestAudioFileChannels))
        return "it has " + juce::String (reader.numChannels) + " channels, more than " +
               juce::String (largestAudioFileChannels);

    if (reader.getFormatName() == juce::AiffAudioFormat().getFormatName())
    {
        const auto bits = reader.bitsPerSample;
        const auto decoded =
            reader.usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        if (!decoded)
            return "its samples (" + juce::String (bits) +
                   (reader.usesFloatingPointData ? "-bit floats" : " bits") +
                   ") are of a kind it cannot read";
    }
    return {};
}
} // namespace qs::core
