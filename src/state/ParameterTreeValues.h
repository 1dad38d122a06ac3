#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qs::core
{
// Every "PARAM" child of the tree's state takes its parameter's value without the undo manager,
// so the tree's own flush finds nothing left to record (after an undo or redo). Message thread.
void syncTreeValuesFromParameters (juce::AudioProcessorValueTreeState& tree);

// The same for one parameter: its change that is no edit never reaches the undo history through
// the tree's flush. Message thread.
void syncTreeValueFromParameter (juce::AudioProcessorValueTreeState& tree,
                                 const juce::RangedAudioParameter& parameter);

// Runs a change of parameters that is no edit (a snapshot switch, a slot step): the edits still
// pending reach the tree, and so the undo history, first; what the change sets reaches the tree
// without the undo manager. Message thread.
void changeOutsideUndo (juce::AudioProcessorValueTreeState& tree, const std::function<void()>& change);
} // namespace qs::core
