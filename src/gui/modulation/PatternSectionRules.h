#pragma once

#include "modulation/ModulationSettings.h"

#include <juce_core/juce_core.h>

namespace qs::gui
{
class StepSequencerBarEditor;

// What the step-sequencer, keyed-envelope and input sections do to a setup, without a display.

// Copies the editor's steps, pencil values, nodes and link flag into the setup (not the snap flag).
void copyPatternFromEditor (const StepSequencerBarEditor& editor,
                            qs::modulation::ModulationSettings& settings);
// Loads the editor's pattern and view from the setup.
void loadPatternIntoEditor (StepSequencerBarEditor& editor,
                            const qs::modulation::ModulationSettings& settings);

// Splits a shown step into 1..6 pieces; false when nothing changed.
bool splitStep (qs::modulation::ModulationSettings& settings, int step, int pieces);
// Rotates the shown steps, the pencil curve and the node curve by one step (-1 earlier, +1 later).
bool rotatePattern (qs::modulation::ModulationSettings& settings, int direction);
// The node curve moved later by a phase (a fraction of the cycle), its ends kept at 0 and 1.
void rotateStepNodes (qs::modulation::CurveNode (&nodes)[qs::modulation::maxCurveNodes], int& count,
                      float phase);

// The label of a step's value: two decimals, or a signed number of semitones when snapped.
juce::String stepValueLabel (float value, bool quantized, bool bipolar, int semitoneRange);
// Passes of the pencil smooth button for a click at p (0 = left edge, 1 = right edge).
int pencilSmoothPasses (float p);
// The grid combo's item for a stored grid (1 = "Off" for values the list does not have).
int pencilGridItem (int gridX);

// Which keyed-envelope controls a shape mode shows.
struct KeyEnvelopeVisibility
{
    bool stageKnobs = false;   // Delay, Attack, Hold, Decay, Sustain, Release
    bool lengthKnob = false;   // Length (Pixel)
    bool segmentKnobs = false; // Len1..Len6, Smooth and Connect (MSEG)
    bool loopToggle = false;
};
KeyEnvelopeVisibility keyEnvelopeVisibility (int keyEnvMode);

// The "note" toggle of a section: usable only on a frequency-based parameter, with a tooltip saying so.
struct NoteToggleState
{
    bool enabled = false;
    juce::String tooltip;
};
NoteToggleState inputNoteToggle (bool frequencyBased);
NoteToggleState stepNoteToggle (bool frequencyBased);
} // namespace qs::gui
