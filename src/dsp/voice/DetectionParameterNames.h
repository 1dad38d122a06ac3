#pragma once

#include <juce_core/juce_core.h>

namespace qs::dsp
{
// The detection settings that every pitch-following voice effect reads under one shared prefix:
// exactly "Range", "Detector", "Key", "Scale", and "Note" followed by one or more digits.
bool isSharedDetectionParameter (const juce::String& name);

// sharedPrefix + name for a shared name (when sharedPrefix is not empty), else ownPrefix + name.
juce::String makeVoiceParameterId (const juce::String& sharedPrefix, const juce::String& ownPrefix,
                                   const juce::String& name);

// The name within an identifier: after the shared prefix when what follows it is a shared name,
// otherwise the identifier without its first (length of ownPrefix) characters.
juce::String stripVoiceParameterPrefix (const juce::String& sharedPrefix, const juce::String& ownPrefix,
                                        const juce::String& identifier);
} // namespace qs::dsp
