#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qs::gui
{
// Performs the action as one undo step of the given name, after the tree has recorded every pending
// parameter value, so that earlier changes do not join the step and later ones start a new one.
// Without an undo manager the action runs once and is dropped. True when it was performed.
bool performWithUndo (juce::AudioProcessorValueTreeState& tree, std::unique_ptr<juce::UndoableAction> action,
                      const juce::String& transactionName);
} // namespace qs::gui
