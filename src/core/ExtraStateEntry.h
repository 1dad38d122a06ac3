#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace qs::core
{
// One piece of an effect's state that is not a parameter, as effect presets and the effect
// clipboard store and apply it.
struct ExtraStateEntry
{
    juce::String key;
    std::function<juce::ValueTree()> capture;
    std::function<void (const juce::ValueTree& state, juce::UndoManager* undoManager)> apply;
    juce::String randomizationId;
};
} // namespace qs::core
