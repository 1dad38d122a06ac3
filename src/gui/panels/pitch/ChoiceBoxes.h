#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class qsRandomizableComboBox;
class qsRandomizationController;
class qsRandomizationManager;

namespace qs::gui
{
class ScaleKeyboard;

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

// The tooltips of Key and Scale where they preset the notes the piano shows.
extern const char* const keyPresetTooltip;
extern const char* const scalePresetTooltip;
// Key and Scale filled with their choices, at the first, with their tooltips, shown on the parent.
void setUpKeyAndScaleBoxes (juce::Component& parent, qsRandomizableComboBox& keyBox,
                            qsRandomizableComboBox& scaleBox, const juce::String& keyTooltip,
                            const juce::String& scaleTooltip);
// Key and Scale of the prefix registered with the randomisation.
void registerKeyAndScaleBoxes (qsRandomizableComboBox& keyBox, qsRandomizableComboBox& scaleBox,
                               juce::AudioProcessorValueTreeState& tree, const juce::String& prefix,
                               qsRandomizationManager& manager, qsRandomizationController& controller,
                               const juce::StringArray& groups);
// Key and Scale back at their defaults and the keyboard's note overrides cleared.
void resetKeyAndScale (qsRandomizableComboBox& keyBox, qsRandomizableComboBox& scaleBox,
                       ScaleKeyboard& keyboard, juce::AudioProcessorValueTreeState& tree,
                       const juce::String& prefix);
} // namespace qs::gui
