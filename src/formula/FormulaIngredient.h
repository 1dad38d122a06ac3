#pragma once

#include "core/SoundIngredient.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::dsp::mathformula
{
// Carries an effect's formula text and file (the "MathFormula" child of the parameter tree's
// state) into sounds: snapshot slots, presets and the host state.
class Ingredient : public qs::core::SoundIngredient
{
public:
    Ingredient (juce::AudioProcessorValueTreeState& tree, juce::String prefix);

    juce::ValueTree capture() override;
    juce::ValueTree makeDefault() override;
    void apply (const juce::ValueTree& state, const qs::core::SoundApplyOptions& options) override;
    void writeXml (const juce::ValueTree& state, juce::XmlElement& soundElement) override;
    juce::ValueTree readFromSoundTree (const juce::ValueTree& soundTree) override;
    void writeToSlotState (const juce::ValueTree& state, juce::ValueTree& slotState) override;
    juce::ValueTree readFromSlotState (const juce::ValueTree& slotState) override;

    // "_" + prefix + "Formula" and "_" + prefix + "FormulaFile".
    juce::Identifier getTextPropertyId() const;
    juce::Identifier getFilePropertyId() const;

private:
    juce::ValueTree makeFormulaTree (const juce::String& text, const juce::String& file) const;

    juce::AudioProcessorValueTreeState& tree;
    juce::String prefix;
};
} // namespace qs::dsp::mathformula
