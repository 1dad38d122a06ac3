#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class qsRandomizableComboBox;
class qsRandomizationController;
class qsRandomizationManager;

namespace qs::gui
{
// Key and Scale are bound through the scale keyboard rather than a control table, so the panels
// that show them register and reset them with these.

// The default item of a choice parameter: round (default) + 1.
int defaultItemOf (const juce::RangedAudioParameter& parameter);
// Manager, id, default item and groups, then registered; nothing when the tree lacks the id.
void registerChoiceBox (qsRandomizableComboBox& box, juce::AudioProcessorValueTreeState& tree,
                        const juce::String& id, qsRandomizationManager& manager,
                        qsRandomizationController& controller, const juce::StringArray& groups);
// Selects the default item with a change notification, so that the box's binding writes it.
void selectDefaultItem (juce::ComboBox& box, juce::AudioProcessorValueTreeState& tree,
                        const juce::String& id);
} // namespace qs::gui
