/*
 * Moves a formula's text and file between the live parameter tree and the forms in which a sound
 * is kept. The capturing and reading methods build the same small tree through makeFormulaTree,
 * and apply, writeXml and writeToSlotState take such a tree back. The prefix picks the effect
 * whose formula is meant, so several ingredients can share one parameter tree.
 */
#include "formula/FormulaIngredient.h"

#include "formula/FormulaState.h"

namespace qs::dsp::mathformula
{
Ingredient::Ingredient (juce::AudioProcessorValueTreeState& parameterTree, juce::String effectPrefix)
    : tree (parameterTree), prefix (std::move (effectPrefix))
{
}

juce::Identifier Ingredient::getTextPropertyId() const
{
    return juce::Identifier ("_" + prefix + "Formula");
}

juce::Identifier Ingredient::getFilePropertyId() const
{
    return juce::Identifier ("_" + prefix + "FormulaFile");
}

juce::ValueTree Ingredient::makeFormulaTree (const juce::String& text, const juce::String& file) const
{
    juce::ValueTree formula (formulaIds::mathFormula);
    formula.setProperty (formulaIds::prefix, prefix, nullptr);
    formula.setProperty (formulaIds::text, text, nullptr);
    formula.setProperty (formulaIds::file, file, nullptr);
    return formula;
}

juce::ValueTree Ingredient::capture()
{
    return makeFormulaTree (getFormulaText (tree.state, prefix), getFormulaFile (tree.state, prefix));
}

// The default is a valid tree with empty texts, so applying it sets an empty formula, whereas an
// invalid tree leaves the live one alone.
juce::ValueTree Ingredient::makeDefault()
{
    return makeFormulaTree ({}, {});
}

void Ingredient::apply (const juce::ValueTree& state, const qs::core::SoundApplyOptions&)
{
    if (!state.isValid())
        return;
    const auto text = state[formulaIds::text].toString();
    const auto file = state[formulaIds::file].toString();
    // Skips the write if text and file already match, so whatever setFormula sets off does not run
    // again for the same formula.
    if (text == getFormulaText (tree.state, prefix) && file == getFormulaFile (tree.state, prefix))
        return;
    setFormula (tree.state, prefix, text, file, nullptr);
}

void Ingredient::writeXml (const juce::ValueTree& state, juce::XmlElement& soundElement)
{
    const auto text = state[formulaIds::text].toString();
    const auto file = state[formulaIds::file].toString();
    // An empty formula gets no element. An invalid state reads as empty here and is skipped too.
    if (text.isEmpty() && file.isEmpty())
        return;
    auto* element = soundElement.createNewChildElement (formulaIds::mathFormula.toString());
    element->setAttribute (formulaIds::prefix, prefix);
    element->setAttribute (formulaIds::text, text);
    if (file.isNotEmpty())
        element->setAttribute (formulaIds::file, file);
}

juce::ValueTree Ingredient::readFromSoundTree (const juce::ValueTree& soundTree)
{
    return makeFormulaTree (getFormulaText (soundTree, prefix), getFormulaFile (soundTree, prefix));
}

void Ingredient::writeToSlotState (const juce::ValueTree& state, juce::ValueTree& slotState)
{
    // Void values would read back as an empty formula and clear the live one on the next load.
    if (!state.isValid())
        return;
    slotState.setProperty (getTextPropertyId(), state[formulaIds::text], nullptr);
    slotState.setProperty (getFilePropertyId(), state[formulaIds::file], nullptr);
}

juce::ValueTree Ingredient::readFromSlotState (const juce::ValueTree& slotState)
{
    const auto textId = getTextPropertyId();
    // A slot without the property gives an invalid tree, which apply ignores, so the live formula
    // stays. A property that is present but empty gives a valid tree and does replace it.
    if (!slotState.hasProperty (textId))
        return {};
    return makeFormulaTree (slotState[textId].toString(), slotState[getFilePropertyId()].toString());
}
} // namespace qs::dsp::mathformula
