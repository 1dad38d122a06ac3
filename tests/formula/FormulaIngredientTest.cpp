/*
 * Checks how one formula, identified by its prefix, moves between the live state tree, the sound
 * XML and a slot's properties. The ingredient captures the live formula into a MathFormula tree
 * with text and file; that tree is written to either storage, read back, and handed to apply,
 * which updates the live state. The two storages treat a missing formula differently: sound data
 * without one reads as empty text, while a slot without one yields an invalid tree that apply
 * ignores.
 */
#include "formula/FormulaIngredient.h"
#include "formula/FormulaState.h"
#include "support/ParameterTreeHolder.h"

#include <gtest/gtest.h>

using namespace qs::dsp::mathformula;

namespace
{
// Counts every change a listener of the live state tree is told about.
struct ChangeCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++changes; }
    int changes = 0;
};

// Member order matters: the ingredient is built from the holder's tree, so the holder has to come
// first. The destructor body runs before any member is destroyed, so the listener is detached
// while both counter and tree still exist.
struct Live
{
    Live() { holder.tree().state.addListener (&counter); }
    ~Live() { holder.tree().state.removeListener (&counter); }

    juce::ValueTree& state() { return holder.tree().state; }

    qs::test::ParameterTreeHolder holder{juce::AudioProcessorValueTreeState::ParameterLayout{}};
    Ingredient ingredient{holder.tree(), "amp"};
    ChangeCounter counter;
    qs::core::SoundApplyOptions options;
};

// Builds the same shape that capture returns, so that apply can be tested with values that were
// never in the live state.
juce::ValueTree formulaTree (const juce::String& text, const juce::String& file)
{
    juce::ValueTree tree ("MathFormula");
    tree.setProperty ("prefix", "amp", nullptr);
    tree.setProperty ("text", text, nullptr);
    tree.setProperty ("file", file, nullptr);
    return tree;
}
} // namespace

TEST (FormulaIngredient, SoundXmlCarriesTheFormulaOnlyWhenThereIsOne)
{
    Live live;
    const auto empty = live.ingredient.capture();
    EXPECT_EQ (empty.getType().toString(), "MathFormula");
    EXPECT_EQ (empty["text"].toString(), "");
    EXPECT_EQ (empty["file"].toString(), "");
    juce::XmlElement sound ("Parameters");
    // Without a formula the XML gains no child at all, rather than an element with empty
    // attributes.
    live.ingredient.writeXml (empty, sound);
    EXPECT_EQ (sound.getNumChildElements(), 0);

    setFormula (live.state(), "amp", "tanh(x*(1 + 19*a))", "", nullptr);
    // A second formula under another prefix must not leak into the element written for "amp".
    setFormula (live.state(), "other", "x", "/f/other.qsFormula", nullptr);
    live.ingredient.writeXml (live.ingredient.capture(), sound);
    ASSERT_EQ (sound.getNumChildElements(), 1);
    const auto* element = sound.getChildElement (0);
    EXPECT_EQ (element->getTagName(), "MathFormula");
    EXPECT_EQ (element->getStringAttribute ("prefix"), "amp");
    EXPECT_EQ (element->getStringAttribute ("text"), "tanh(x*(1 + 19*a))");
    // An empty file path is left out of the element, and reading it back gives an empty string
    // again.
    EXPECT_FALSE (element->hasAttribute ("file"));

    const auto read = live.ingredient.readFromSoundTree (juce::ValueTree::fromXml (sound));
    EXPECT_EQ (read["text"].toString(), "tanh(x*(1 + 19*a))");
    EXPECT_EQ (read["file"].toString(), "");
    EXPECT_EQ (live.ingredient.readFromSoundTree (juce::ValueTree ("Parameters"))["text"].toString(), "");
}

TEST (FormulaIngredient, ApplyWritesOnlyWhatDiffers)
{
    Live live;
    setFormula (live.state(), "amp", "x * a", "/f/a.qsFormula", nullptr);
    // Setting up the formula already notified the listener, so the count restarts here.
    live.counter.changes = 0;

    live.ingredient.apply (formulaTree ("x * a", "/f/a.qsFormula"), live.options);
    // An invalid tree means that nothing was stored, so the live formula stays as it is.
    live.ingredient.apply ({}, live.options);
    EXPECT_EQ (live.counter.changes, 0);

    live.ingredient.apply (formulaTree ("sin(x)", ""), live.options);
    EXPECT_GT (live.counter.changes, 0);
    EXPECT_EQ (getFormulaText (live.state(), "amp"), "sin(x)");
    EXPECT_EQ (getFormulaFile (live.state(), "amp"), "");

    // The default is an empty formula rather than an invalid tree, so applying it clears the text.
    live.ingredient.apply (live.ingredient.makeDefault(), live.options);
    EXPECT_EQ (getFormulaText (live.state(), "amp"), "");
}

TEST (FormulaIngredient, SlotStateKeepsTheFormulaAndLeavesItAloneWhenAbsent)
{
    Live live;
    setFormula (live.state(), "amp", "x * b", "/f/b.qsFormula", nullptr);

    juce::ValueTree slot ("SlotState");
    live.ingredient.writeToSlotState ({}, slot); // nothing stored: writes nothing
    EXPECT_EQ (slot.getNumProperties(), 0);
    EXPECT_FALSE (live.ingredient.readFromSlotState (slot).isValid());
    live.ingredient.apply (live.ingredient.readFromSlotState (slot), live.options);
    EXPECT_EQ (getFormulaText (live.state(), "amp"), "x * b");

    live.ingredient.writeToSlotState (live.ingredient.capture(), slot);
    EXPECT_EQ (slot[live.ingredient.getTextPropertyId()].toString(), "x * b");
    // Slot property names are built from the prefix: "amp" gives _ampFormula for the text and
    // _ampFormulaFile for the path.
    EXPECT_EQ (slot["_ampFormulaFile"].toString(), "/f/b.qsFormula");
    const auto read = live.ingredient.readFromSlotState (slot);
    EXPECT_EQ (read["text"].toString(), "x * b");
    EXPECT_EQ (read["file"].toString(), "/f/b.qsFormula");

    // A text property that is present but empty counts as a stored empty formula. Unlike the
    // absent property above, it clears the live text, and the file with it, although the slot has
    // no file property.
    juce::ValueTree emptied ("SlotState");
    emptied.setProperty ("_ampFormula", "", nullptr);
    live.ingredient.apply (live.ingredient.readFromSlotState (emptied), live.options);
    EXPECT_EQ (getFormulaText (live.state(), "amp"), "");
    EXPECT_EQ (getFormulaFile (live.state(), "amp"), "");
}
