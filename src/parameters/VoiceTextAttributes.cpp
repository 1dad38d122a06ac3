/*
 * Builds float attributes for voice parameters by handing JUCE the shared text functions: signed
 * semitones in one, a rounded number with a suffix in the other.
 */
#include "parameters/VoiceTextAttributes.h"

#include "parameters/ValueTexts.h"

namespace qs::core
{
juce::AudioParameterFloatAttributes signedSemitoneAttributes()
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatSignedSemitones);
}

juce::AudioParameterFloatAttributes roundedSuffixAttributes (const juce::String& suffix)
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (
        formatRoundedWithSuffix{suffix});
}
} // namespace qs::core
