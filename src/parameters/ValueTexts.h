#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Shared value texts of the parameter tree. Every value-to-text function takes the value in the
// parameter's own units and the host's maximum length, which is ignored: the whole text is returned.
namespace qs::core
{
juce::String formatTwoDecimals (float value, int maximumLength);
juce::String formatDecibels (float value, int maximumLength);
juce::String formatDecibelsOrOff (float value, int maximumLength);
juce::String formatFrequency (float hertz, int maximumLength);
juce::String formatKilohertzOrOff (float hertz, int maximumLength);
juce::String formatHertz (float hertz, int maximumLength);
juce::String formatMilliseconds (float milliseconds, int maximumLength);
juce::String formatSemitones (float value, int maximumLength);
juce::String formatSignedSemitones (float value, int maximumLength);
juce::String formatSignedSemitoneSteps (int value, int maximumLength);
juce::String formatCents (float value, int maximumLength);
juce::String formatSignedCents (float value, int maximumLength);
juce::String formatRatio (float value, int maximumLength);
juce::String formatSamples (int value, int maximumLength);

// The value with a fixed number of decimals, followed directly by the suffix (which carries its own blank).
struct formatWithSuffix
{
    int decimals = 2;
    juce::String suffix;

    juce::String operator() (float value, int maximumLength) const;
};

// The value rounded to a whole number, followed directly by the suffix.
struct formatRoundedWithSuffix
{
    juce::String suffix;

    juce::String operator() (float value, int maximumLength) const;
};

// Typed text: the leading number, times 1000 when the text holds a "k" anywhere.
float parseFrequency (const juce::String& text);
// Typed text: the leading number, times 1000 when the text names seconds ("s" without "ms").
float parseMilliseconds (const juce::String& text);

juce::AudioParameterFloatAttributes twoDecimalAttributes();
juce::AudioParameterFloatAttributes decibelAttributes();
juce::AudioParameterFloatAttributes suffixAttributes (const juce::String& suffix);
juce::AudioParameterFloatAttributes frequencyAttributes();
juce::AudioParameterFloatAttributes labelledFrequencyAttributes();
juce::AudioParameterFloatAttributes hertzAttributes();
juce::AudioParameterFloatAttributes millisecondAttributes();
juce::AudioParameterFloatAttributes semitoneAttributes();
juce::AudioParameterFloatAttributes ratioAttributes();
// Signed semitones with two decimals ("+1.50 st"); typed text read as its leading number.
juce::AudioParameterFloatAttributes signedSemitoneAttributes();
// The value rounded, then the suffix ("12 c"); typed text read as its leading number.
juce::AudioParameterFloatAttributes roundedSuffixAttributes (const juce::String& suffix);
} // namespace qs::core
