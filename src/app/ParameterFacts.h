#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace qs::cli
{
// What the command line reads of a processor's buses and parameters.
juce::String parameterTypeName (const juce::RangedAudioParameter& parameter);
juce::String parameterGroupPath (const juce::AudioProcessor& processor,
                                 const juce::AudioProcessorParameter& parameter);
int mainBusChannelCount (const juce::AudioProcessor& processor, bool isInput);
std::vector<int> mainBusChannels (const juce::AudioProcessor& processor, bool isInput);

// A value typed in the parameter's own units (a choice by name or index, a switch by on/off),
// as its normalised value; std::nullopt with the reason in error.
std::optional<float> parseParameterValue (const juce::RangedAudioParameter& parameter,
                                          const juce::String& text, const juce::String& name,
                                          juce::String& error);

// The value in the parameter's own units, made from a normalised value as the range snaps it.
double parameterValueInUnits (const juce::RangedAudioParameter& parameter, float normalised);
} // namespace qs::cli
