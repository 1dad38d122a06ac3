/*
 * Keeps an effect's formula text and file path in a child node of a parameter tree's state, found
 * by its prefix. Readers and writers share one search: a prefix without a node reads as empty
 * strings, and the first non-empty write adds the node. The state entry saves and restores through
 * the same functions. The shaper check stands apart, compiling a text and limiting its input
 * variables without touching the tree.
 */
#include "formula/FormulaState.h"

namespace qs::dsp::mathformula
{
namespace formulaIds
{
const juce::Identifier mathFormula ("MathFormula");
const juce::Identifier prefix ("prefix");
const juce::Identifier text ("text");
const juce::Identifier file ("file");
} // namespace formulaIds

// The first child with matching type and prefix wins; without a match the returned tree is
// invalid, which callers test with isValid().
juce::ValueTree findFormulaNode (const juce::ValueTree& state, const juce::String& prefix)
{
    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        const auto child = state.getChild (i);
        if (child.hasType (formulaIds::mathFormula) &&
            child.getProperty (formulaIds::prefix).toString() == prefix)
            return child;
    }
    return {};
}

juce::String getFormulaText (const juce::ValueTree& state, const juce::String& prefix)
{
    const auto node = findFormulaNode (state, prefix);
    return node.isValid() ? node.getProperty (formulaIds::text).toString() : juce::String();
}

juce::String getFormulaFile (const juce::ValueTree& state, const juce::String& prefix)
{
    const auto node = findFormulaNode (state, prefix);
    return node.isValid() ? node.getProperty (formulaIds::file).toString() : juce::String();
}

namespace
{
juce::ValueTree addFormulaNode (juce::ValueTree& state, const juce::String& prefix,
                                juce::UndoManager* undoManager)
{
    juce::ValueTree node (formulaIds::mathFormula);
    // Set without undo because the node is not in the state yet: undoing the append below removes
    // it whole.
    node.setProperty (formulaIds::prefix, prefix, nullptr);
    state.appendChild (node, undoManager);
    return node;
}
} // namespace

// Leaves the file property as it is, whereas setFormula replaces both.
void setFormulaText (juce::ValueTree& state, const juce::String& prefix, const juce::String& text,
                     juce::UndoManager* undoManager)
{
    auto node = findFormulaNode (state, prefix);
    if (!node.isValid())
    {
        // Clearing a formula that was never stored adds no node and no undo step; an existing node
        // does take the empty text.
        if (text.isEmpty())
            return;
        node = addFormulaNode (state, prefix, undoManager);
    }
    node.setProperty (formulaIds::text, text, undoManager);
}

void setFormula (juce::ValueTree& state, const juce::String& prefix, const juce::String& text,
                 const juce::String& file, juce::UndoManager* undoManager)
{
    auto node = findFormulaNode (state, prefix);
    if (!node.isValid())
    {
        if (text.isEmpty() && file.isEmpty())
            return;
        node = addFormulaNode (state, prefix, undoManager);
    }
    node.setProperty (formulaIds::text, text, undoManager);
    node.setProperty (formulaIds::file, file, undoManager);
}

CheckResult checkShaperFormula (const juce::String& text, CompiledFormula& program, bool allowHostVariables)
{
    // The scratch program keeps the caller's program unchanged when a text compiles but reads a
    // forbidden variable.
    CompiledFormula scratch;
    auto result = checkFormula (text, scratch);
    if (!result.ok)
        return result;

    for (int variable = 0; variable < numInputVariables; ++variable)
    {
        // Bit n of variableMask stands for input variable n. Bit 7 (x) and bits 12 to 15 (the
        // knobs) pass; env, bit 6, is refused in both modes.
        if ((scratch.variableMask & (1u << variable)) == 0 || variable == varX || variable >= varA)
            continue;
        const bool hostVariable =
            variable == varT || variable == varBeat || variable == varBar || variable == varY;
        if (allowHostVariables && hostVariable)
            continue;
        return {false,
                allowHostVariables ? "this formula can only use x, the knobs a to d, t, beat, bar and y"
                                   : "a math formula can only use x, the signal, and the knobs a to d",
                0};
    }
    program = scratch;
    return result;
}

// All five must exist: the prefix "Fx" needs "FxFormula" and "FxFormulaA" to "FxFormulaD".
bool hasFormulaParameters (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix)
{
    for (const auto* suffix : {"Formula", "FormulaA", "FormulaB", "FormulaC", "FormulaD"})
        if (tree.getParameter (prefix + suffix) == nullptr)
            return false;
    return true;
}

juce::String getFormulaFileParameterId (const juce::String& prefix)
{
    return prefix + "FormulaFile";
}

qs::core::ExtraStateEntry makeFormulaStateEntry (juce::AudioProcessorValueTreeState& tree,
                                                 const juce::String& prefix)
{
    qs::core::ExtraStateEntry entry;
    entry.key = prefix + "FormulaText";
    // Both callbacks hold the tree by reference, so it must outlive the entry; the prefix is
    // copied.
    entry.capture = [&tree, prefix]
    {
        juce::ValueTree captured (formulaIds::mathFormula);
        captured.setProperty (formulaIds::text, getFormulaText (tree.state, prefix), nullptr);
        captured.setProperty (formulaIds::file, getFormulaFile (tree.state, prefix), nullptr);
        return captured;
    };
    entry.apply = [&tree, prefix] (const juce::ValueTree& saved, juce::UndoManager* undoManager)
    {
        // Missing properties read as empty strings, so an empty saved tree clears a stored formula
        // and adds no node where there was none.
        setFormula (tree.state, prefix, saved.getProperty (formulaIds::text).toString(),
                    saved.getProperty (formulaIds::file).toString(), undoManager);
    };
    entry.randomizationId = getFormulaFileParameterId (prefix);
    return entry;
}
} // namespace qs::dsp::mathformula
