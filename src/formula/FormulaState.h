#pragma once

#include "core/ExtraStateEntry.h"
#include "formula/MathFormula.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::dsp::mathformula
{
// The "MathFormula" child of a parameter tree's state: an effect's formula text and file.
namespace formulaIds
{
extern const juce::Identifier mathFormula;
extern const juce::Identifier prefix;
extern const juce::Identifier text;
extern const juce::Identifier file;
} // namespace formulaIds

juce::ValueTree findFormulaNode (const juce::ValueTree& state, const juce::String& prefix);
juce::String getFormulaText (const juce::ValueTree& state, const juce::String& prefix);
juce::String getFormulaFile (const juce::ValueTree& state, const juce::String& prefix);
void setFormulaText (juce::ValueTree& state, const juce::String& prefix, const juce::String& text,
                     juce::UndoManager* undoManager);
void setFormula (juce::ValueTree& state, const juce::String& prefix, const juce::String& text,
                 const juce::String& file, juce::UndoManager* undoManager);

// Compiles a shaper formula: only x and the knobs, with allowHostVariables also t, beat, bar and y.
CheckResult checkShaperFormula (const juce::String& text, CompiledFormula& program, bool allowHostVariables);

bool hasFormulaParameters (const juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
juce::String getFormulaFileParameterId (const juce::String& prefix);
qs::core::ExtraStateEntry makeFormulaStateEntry (juce::AudioProcessorValueTreeState& tree,
                                                 const juce::String& prefix);
} // namespace qs::dsp::mathformula
