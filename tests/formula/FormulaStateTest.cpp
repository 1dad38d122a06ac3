/*
 * Exercises the storage of a math formula in the plugin state, where each parameter prefix has its
 * own "MathFormula" child holding a text and a file path, and the shaper check and lookups that go
 * with it. The storage tests work on a bare ValueTree, with or without an UndoManager, while the
 * parameter and state entry tests need a full parameter tree built from formulaLayout. Each test
 * builds its own state, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "formula/FormulaState.h"
#include "support/ParameterTreeHolder.h"

using namespace qs::dsp::mathformula;

namespace
{
// Parameter ids are the prefix, then "Formula", then the knob: "amp" gives ampFormula,
// ampFormulaA, ampFormulaB and ampFormulaC. Without withD the layout is complete except for
// ampFormulaD.
juce::AudioProcessorValueTreeState::ParameterLayout formulaLayout (const juce::String& prefix, bool withD)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeChoiceParameter (prefix + "Formula", {"off", "on"}, 0));
    for (const auto* knob : {"A", "B", "C"})
        layout.add (qs::test::makeFloatParameter (prefix + "Formula" + knob, 0.0f, 1.0f, 0.5f));
    if (withD)
        layout.add (qs::test::makeFloatParameter (prefix + "FormulaD", 0.0f, 1.0f, 0.5f));
    return layout;
}
} // namespace

TEST (FormulaState, ChildIsCreatedOnlyWithContentAndKeptWhenEmptied)
{
    juce::ValueTree state ("Parameters");
    juce::UndoManager undo;

    setFormula (state, "amp", "", "", &undo);
    EXPECT_EQ (state.getNumChildren(), 0);

    // A file path alone is content enough to create the child, even with an empty text.
    setFormula (state, "amp", "", "/f/sine.qsFormula", &undo);
    ASSERT_EQ (state.getNumChildren(), 1);
    const auto child = state.getChild (0);
    EXPECT_EQ (child.getType().toString(), "MathFormula");
    EXPECT_EQ (child["prefix"].toString(), "amp");
    // Checked apart from the value, because a missing property would also read as an empty string.
    EXPECT_TRUE (child.hasProperty ("text"));
    EXPECT_EQ (child["text"].toString(), "");
    EXPECT_EQ (getFormulaFile (state, "amp"), "/f/sine.qsFormula");
    // One undo step takes back both the new child and its properties.
    undo.undo();
    EXPECT_EQ (state.getNumChildren(), 0);

    undo.beginNewTransaction();
    setFormula (state, "amp", "tanh(x)", "/f/t.qsFormula", &undo);
    // Emptying clears both values but leaves the child in place, unlike the first call of this
    // test, which had no child to clear.
    setFormula (state, "amp", "", "", &undo);
    ASSERT_EQ (state.getNumChildren(), 1);
    EXPECT_EQ (getFormulaText (state, "amp"), "");
    EXPECT_EQ (getFormulaFile (state, "amp"), "");

    // Setting only the text follows the same rule: an empty text creates nothing for a new prefix.
    setFormulaText (state, "other", "", nullptr);
    EXPECT_EQ (state.getNumChildren(), 1);
}

TEST (FormulaState, EachPrefixKeepsItsOwnChild)
{
    juce::ValueTree state ("Parameters");
    state.appendChild (juce::ValueTree ("MathFormula"), nullptr); // no prefix: reads as ""
    setFormula (state, "amp", "x*a", "", nullptr);
    setFormula (state, "amp2", "x*b", "/b.txt", nullptr);
    // The child without a prefix plus one each for "amp" and "amp2": neither call took over a
    // child that was already there.
    EXPECT_EQ (state.getNumChildren(), 3);
    EXPECT_EQ (getFormulaText (state, "amp"), "x*a");
    EXPECT_EQ (getFormulaText (state, "amp2"), "x*b");
    EXPECT_EQ (getFormulaFile (state, "amp"), "");
    // Prefixes match as a whole. "amp" is the beginning of "ampx", yet its formula is not found
    // under that name.
    EXPECT_EQ (getFormulaText (state, "ampx"), "");
    EXPECT_FALSE (findFormulaNode (state, "missing").isValid());
    EXPECT_TRUE (findFormulaNode (state, "").isValid());
}

TEST (FormulaState, ShaperCheckAllowsOnlyTheSignalTheKnobsAndWithTheFlagTheHostInputs)
{
    struct Case
    {
        const char* text;
        bool okWithFlag;
        bool okWithoutFlag;
    };
    // The plain shaper passes both ways, beat, y, bar and t need the flag, and lfo and vel are
    // refused either way.
    const Case cases[] = {
        {"tanh(x * a)", true, true},        {"x * sin(2 * pi * beat)", true, false},
        {"y * 0.5 + x * 0.5", true, false}, {"x * bar + t", true, false},
        {"x * lfo", false, false},          {"x * vel", false, false},
    };
    for (const auto& c : cases)
    {
        for (const bool flag : {true, false})
        {
            CompiledFormula program;
            program.clear();
            const auto result = checkShaperFormula (c.text, program, flag);
            const bool expected = flag ? c.okWithFlag : c.okWithoutFlag;
            EXPECT_EQ (result.ok, expected) << c.text << " flag " << flag;
            EXPECT_EQ (program.valid, expected ? 1 : 0) << c.text;
            if (!expected)
            {
                // A forbidden input is reported for the formula as a whole, without a place: "x *
                // lfo" gives 0 although lfo starts further in.
                EXPECT_EQ (result.errorPosition, 0);
                EXPECT_EQ (result.message,
                           flag ? "this formula can only use x, the knobs a to d, t, beat, bar and y"
                                : "a math formula can only use x, the signal, and the knobs a to d");
            }
        }
    }

    CompiledFormula program;
    program.clear();
    const auto syntax = checkShaperFormula ("(x + 1", program, true);
    EXPECT_EQ (syntax.message, "missing ')'");
    // The text has six characters, so 7 is the place just after the last one, counted from 1,
    // where the bracket was expected.
    EXPECT_EQ (syntax.errorPosition, 7);
}

TEST (FormulaState, FormulaParametersAreFoundByPrefix)
{
    qs::test::ParameterTreeHolder complete (formulaLayout ("amp", true));
    qs::test::ParameterTreeHolder partial (formulaLayout ("amp", false));
    EXPECT_TRUE (hasFormulaParameters (complete.tree(), "amp"));
    EXPECT_FALSE (hasFormulaParameters (complete.tree(), "sat"));
    // One missing knob is enough for the set not to count as present.
    EXPECT_FALSE (hasFormulaParameters (partial.tree(), "amp"));
    EXPECT_EQ (getFormulaFileParameterId ("amp"), "ampFormulaFile");
}

TEST (FormulaState, StateEntryCapturesAndAppliesTheFormula)
{
    qs::test::ParameterTreeHolder holder (formulaLayout ("amp", true));
    auto& tree = holder.tree();
    // The entry is made before a formula is stored, so the captures below also show that it reads
    // the tree when called and not when made.
    const auto entry = makeFormulaStateEntry (tree, "amp");
    EXPECT_EQ (entry.key, "ampFormulaText");
    EXPECT_EQ (entry.randomizationId, "ampFormulaFile");

    // With no child in the state yet, a capture still gives a typed tree with an empty text. It
    // carries no prefix, so it is not tied to the place it came from.
    auto captured = entry.capture();
    EXPECT_EQ (captured.getType().toString(), "MathFormula");
    EXPECT_FALSE (captured.hasProperty ("prefix"));
    EXPECT_EQ (captured["text"].toString(), "");

    setFormula (tree.state, "amp", "tanh(x*(1 + 19*a))", "/lib/saturate tanh.qsFormula", nullptr);
    captured = entry.capture();
    EXPECT_EQ (captured["text"].toString(), "tanh(x*(1 + 19*a))");
    EXPECT_EQ (captured["file"].toString(), "/lib/saturate tanh.qsFormula");

    juce::UndoManager undo;
    // This tree has no "file" property. Applying it replaces the whole formula, so the earlier
    // path is emptied and does not stay beside a text it does not belong to.
    juce::ValueTree other ("MathFormula");
    other.setProperty ("text", "x", nullptr);
    entry.apply (other, &undo);
    EXPECT_EQ (getFormulaText (tree.state, "amp"), "x");
    EXPECT_EQ (getFormulaFile (tree.state, "amp"), "");
    // The formula set above went in without an undo manager, so the only step to take back is the
    // apply.
    undo.undo();
    EXPECT_EQ (getFormulaText (tree.state, "amp"), "tanh(x*(1 + 19*a))");
}
