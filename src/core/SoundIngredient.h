#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace qs::core
{
// How a sound is applied to the live state.
struct SoundApplyOptions
{
    enum LoadMode : int
    {
        snapshot = 0,
        preset = 1,
        fullState = 2
    };

    int loadMode = snapshot;
    int soloListenMode = 0; // 0 keep, 1 clear, 2 take from the sound
    int resetRandomizableStates = 0;
};

// One piece of a sound that is not a parameter. It knows one live object and converts its state
// between the object, a state tree (invalid: nothing stored), a child element of a sound's XML
// element and "_"-prefixed properties of a flat "SlotState" tree.
class SoundIngredient
{
public:
    virtual ~SoundIngredient() = default;

    virtual juce::ValueTree capture() = 0;
    virtual juce::ValueTree makeDefault() = 0;
    virtual void apply (const juce::ValueTree& state, const SoundApplyOptions& options) = 0;
    virtual void writeXml (const juce::ValueTree& state, juce::XmlElement& soundElement) = 0;
    virtual juce::ValueTree readFromSoundTree (const juce::ValueTree& soundTree) = 0;
    virtual void writeToSlotState (const juce::ValueTree& state, juce::ValueTree& slotState) = 0;
    virtual juce::ValueTree readFromSlotState (const juce::ValueTree& slotState) = 0;
};
} // namespace qs::core
