/*
 * Decides which of two prefixes a voice effect's parameter identifier carries: names that pass one
 * strict, case-sensitive test go under the shared prefix, and the way back applies the same test
 * before stripping that prefix.
 */
#include "dsp/voice/DetectionParameterNames.h"

namespace qs::dsp
{
bool isSharedDetectionParameter (const juce::String& name)
{
    if (name == "Range" || name == "Detector" || name == "Key" || name == "Scale")
        return true;
    // The length check turns away a bare "Note", because containsOnly accepts an empty remainder;
    // "Note11" passes and "Notes" does not.
    if (!name.startsWith ("Note") || name.length() == 4)
        return false;
    return name.substring (4).containsOnly ("0123456789");
}

juce::String makeVoiceParameterId (const juce::String& sharedPrefix, const juce::String& ownPrefix,
                                   const juce::String& name)
{
    if (sharedPrefix.isNotEmpty() && isSharedDetectionParameter (name))
        return sharedPrefix + name;
    return ownPrefix + name;
}

juce::String stripVoiceParameterPrefix (const juce::String& sharedPrefix, const juce::String& ownPrefix,
                                        const juce::String& identifier)
{
    if (sharedPrefix.isNotEmpty() && identifier.startsWith (sharedPrefix))
    {
        const auto rest = identifier.substring (sharedPrefix.length());
        if (isSharedDetectionParameter (rest))
            return rest;
    }
    return identifier.substring (ownPrefix.length());
}
} // namespace qs::dsp
