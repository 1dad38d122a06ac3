/*
 * Listens to one parameter and appends each value it announces to a list.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace qs::test
{
// Records every value a parameter takes while it lives.
struct ParameterValueLog : juce::AudioProcessorParameter::Listener
{
    explicit ParameterValueLog (juce::AudioProcessorParameter& p) : parameter (p)
    {
        parameter.addListener (this);
    }
    ~ParameterValueLog() override { parameter.removeListener (this); }
    // Values arrive normalised, from 0 to 1, and repeated ones are kept.
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool) override {}
    // Must outlive the log, whose destructor still calls it.
    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
};
} // namespace qs::test
