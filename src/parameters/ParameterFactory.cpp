/*
 * Builds the parameters for the group functions. Each append function creates one JUCE parameter
 * and moves its ownership into the list, so call order becomes list order. Identifiers are not
 * checked for duplicates here.
 */
#include "parameters/ParameterFactory.h"

#include "parameters/ValueTexts.h"

namespace qs::core
{
juce::ParameterID makeParameterId (const juce::String& identifier)
{
    return {identifier, 1};
}

// An interval of 0 means continuous. A skew below 1 gives the low end more of the travel, and 1 is
// linear.
juce::NormalisableRange<float> makeRange (float start, float end, float interval, float skew)
{
    return {start, end, interval, skew, false};
}

void appendFloat (ParameterList& list, const juce::String& identifier, const juce::String& name,
                  juce::NormalisableRange<float> range, float defaultValue,
                  const juce::AudioParameterFloatAttributes& attributes)
{
    list.push_back (std::make_unique<juce::AudioParameterFloat> (makeParameterId (identifier), name, range,
                                                                 defaultValue, attributes));
}

void appendBool (ParameterList& list, const juce::String& identifier, const juce::String& name,
                 bool defaultValue, const juce::AudioParameterBoolAttributes& attributes)
{
    list.push_back (std::make_unique<juce::AudioParameterBool> (makeParameterId (identifier), name,
                                                                defaultValue, attributes));
}

// Minimum and maximum are both reachable values.
void appendInt (ParameterList& list, const juce::String& identifier, const juce::String& name, int minimum,
                int maximum, int defaultValue, const juce::AudioParameterIntAttributes& attributes)
{
    list.push_back (std::make_unique<juce::AudioParameterInt> (makeParameterId (identifier), name, minimum,
                                                               maximum, defaultValue, attributes));
}

// The default is a zero-based index and must lie below the number of choices.
void appendChoice (ParameterList& list, const juce::String& identifier, const juce::String& name,
                   const juce::StringArray& choices, int defaultIndex,
                   const juce::AudioParameterChoiceAttributes& attributes)
{
    list.push_back (std::make_unique<juce::AudioParameterChoice> (makeParameterId (identifier), name, choices,
                                                                  defaultIndex, attributes));
}

// Being a float, a command also qualifies for modulation companions unless its identifier is
// excluded.
void appendCommand (ParameterList& list, const juce::String& identifier, const juce::String& name)
{
    appendFloat (list, identifier, name, makeRange (0.0f, 1.0f), 0.0f, twoDecimalAttributes());
}

// Only the first character changes, unlike toUpperCase, which the EQ and filter groups use. An
// empty prefix comes back empty, because substring accepts a range beyond the end.
juce::String capitaliseFirst (const juce::String& prefix)
{
    return prefix.substring (0, 1).toUpperCase() + prefix.substring (1);
}
} // namespace qs::core
