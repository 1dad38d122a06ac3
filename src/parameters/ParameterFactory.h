#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Every parameter of the tree carries version hint 1.
juce::ParameterID makeParameterId (const juce::String& identifier);

// A float range without custom conversions and with the symmetric skew off.
juce::NormalisableRange<float> makeRange (float start, float end, float interval = 0.0f, float skew = 1.0f);

void appendFloat (ParameterList& list, const juce::String& identifier, const juce::String& name,
                  juce::NormalisableRange<float> range, float defaultValue,
                  const juce::AudioParameterFloatAttributes& attributes = {});

// Appends the floats of one group: identifier prefix + suffix, name head + label.
struct GroupFloatAppender
{
    ParameterList& list;
    juce::String prefix;
    juce::String head;

    void operator() (const juce::String& suffix, const juce::String& label,
                     juce::NormalisableRange<float> range, float defaultValue,
                     const juce::AudioParameterFloatAttributes& attributes) const
    {
        appendFloat (list, prefix + suffix, head + label, range, defaultValue, attributes);
    }
};

void appendBool (ParameterList& list, const juce::String& identifier, const juce::String& name,
                 bool defaultValue, const juce::AudioParameterBoolAttributes& attributes = {});

void appendInt (ParameterList& list, const juce::String& identifier, const juce::String& name, int minimum,
                int maximum, int defaultValue, const juce::AudioParameterIntAttributes& attributes = {});

// A momentary button: a float 0 to 1, default 0, shown with two decimals; its owner acts when the
// value rises above 0.5.
void appendCommand (ParameterList& list, const juce::String& identifier, const juce::String& name);

// The prefix with its first character in upper case ("comp2" gives "Comp2").
juce::String capitaliseFirst (const juce::String& prefix);

void appendChoice (ParameterList& list, const juce::String& identifier, const juce::String& name,
                   const juce::StringArray& choices, int defaultIndex,
                   const juce::AudioParameterChoiceAttributes& attributes = {});
} // namespace qs::core
