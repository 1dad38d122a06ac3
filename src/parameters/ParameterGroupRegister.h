#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Records where each group begins in the parameter list while the builders append to it, then moves
// the parameters into the layout group by group. Groups that received no parameters are left out.
class ParameterGroupRegister
{
public:
    explicit ParameterGroupRegister (ParameterList& parameterList);

    void addGroup (const juce::String& identifier, const juce::String& displayName);

    // Moves every parameter of the list into the layout, in order, and leaves the list empty.
    void buildLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                      ParameterList& parameters) const;

private:
    struct Entry
    {
        size_t firstIndex = 0;
        juce::String identifier;
        juce::String displayName;
    };

    ParameterList& list;
    std::vector<Entry> entries;
};
} // namespace qs::core
