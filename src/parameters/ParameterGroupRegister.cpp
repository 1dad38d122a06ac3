/*
 * Turns one flat parameter list into grouped layout entries. A group is stored as the list index
 * where it starts, so it ends where the next one begins, and the last ends with the list. Calls
 * must alternate: record a group, append its parameters, record the next, and build the layout
 * last.
 */
#include "parameters/ParameterGroupRegister.h"

namespace qs::core
{
ParameterGroupRegister::ParameterGroupRegister (ParameterList& parameterList) : list (parameterList) {}

void ParameterGroupRegister::addGroup (const juce::String& identifier, const juce::String& displayName)
{
    // The current size is the index the next appended parameter will get, so this must run before
    // the group's builder.
    entries.push_back ({list.size(), identifier, displayName});
}

void ParameterGroupRegister::buildLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                          ParameterList& parameters) const
{
    size_t position = 0;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        // With starts 0, 3, 3 and five parameters, the groups take 0 to 2, nothing, and 3 to 4.
        // The outer min keeps a start beyond the list from reading past its end.
        const auto end = std::min (i + 1 < entries.size() ? entries[i + 1].firstIndex : parameters.size(),
                                   parameters.size());

        // Parameters ahead of the first recorded group go into the layout ungrouped.
        for (; position < std::min (entry.firstIndex, parameters.size()); ++position)
            layout.add (std::move (parameters[position]));

        if (position < end)
        {
            auto group = std::make_unique<juce::AudioProcessorParameterGroup> (entry.identifier,
                                                                               entry.displayName, "|");
            for (; position < end; ++position)
                group->addChild (std::move (parameters[position]));
            layout.add (std::move (group));
        }
    }

    for (; position < parameters.size(); ++position)
        layout.add (std::move (parameters[position]));

    // The moves left null pointers behind, which must not stay in the list.
    parameters.clear();
}
} // namespace qs::core
