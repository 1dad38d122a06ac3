/*
 * Moves the step, pencil and node patterns between a settings record and the bar editor, and edits
 * that record in place by splitting a step or rotating the pattern. Nothing here keeps state, and
 * the edits touch the settings alone, so the editor shows them once they are loaded into it again.
 * The other functions turn a value or a mode into a label, a menu item or the state of controls.
 */
#include "gui/modulation/PatternSectionRules.h"

#include "gui/modulation/StepSequencerBarEditor.h"
#include "modulation/ModulationMapping.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qs::gui
{
using qs::modulation::CurveNode;
using qs::modulation::maxCurveNodes;
using qs::modulation::ModulationSettings;
using qs::modulation::numPencilPoints;
using qs::modulation::numSteps;

namespace
{
const char* const notFrequencyBased =
    "Notes is only available for pitch/frequency parameters (those measured in Hz). This parameter isn't "
    "frequency-based, so note quantization is disabled here.";
}

void copyPatternFromEditor (const StepSequencerBarEditor& editor, ModulationSettings& settings)
{
    // Every slot is copied, including those past the shown length, so steps hidden by a shorter
    // length keep their values.
    for (int i = 0; i < numSteps; ++i)
        settings.steps[i] = editor.getStep (i);
    for (int i = 0; i < numPencilPoints; ++i)
        settings.stepPencil[i] = editor.getPencilValue (i);
    for (int i = 0; i < maxCurveNodes; ++i)
        settings.stepNodes[i] = editor.getNode (i);
    settings.stepNodeCount = editor.getNodeCount();
    settings.stepNodesLinked = editor.getLinkEnds();
}

void loadPatternIntoEditor (StepSequencerBarEditor& editor, const ModulationSettings& settings)
{
    editor.setMode (settings.stepMode);
    editor.setNumSteps (settings.stepLength);
    editor.setPolarity (settings.stepPolarity);
    editor.setPencilGrid (settings.pencilGridX);
    editor.setBrush (settings.pencilBrush);
    // setStep, setPencilValue and setNodes repaint without calling onChange, so loading a pattern
    // does not echo back as an edit.
    for (int i = 0; i < numSteps; ++i)
        editor.setStep (i, settings.steps[i]);
    for (int i = 0; i < numPencilPoints; ++i)
        editor.setPencilValue (i, settings.stepPencil[i]);
    editor.setNodes (settings.stepNodes, settings.stepNodeCount, settings.stepNodesLinked);
    editor.setSnapNodes (settings.stepNodesSnap);
}

bool splitStep (ModulationSettings& settings, int step, int pieces)
{
    // The step index is held to the shown steps: with a length of 16, step 20 becomes step 15.
    const int shown = std::min ((int)settings.stepLength, numSteps);
    step = shown <= 0 ? 0 : juce::jlimit (0, shown - 1, step);
    pieces = juce::jlimit (1, qs::modulation::numStepPieces, pieces);
    auto& s = settings.steps[step];
    if (pieces == s.split)
        return false;
    // The old count is clamped only after the comparison, so a stored split of 0 set to 1 piece
    // still counts as a change.
    const int old = juce::jlimit (1, qs::modulation::numStepPieces, (int)s.split);
    s.split = pieces;
    if (pieces > 1)
    {
        // A first split gives each piece the whole step's start, end and curve. Growing further
        // keeps the existing pieces and fills the new ones from piece 0, so 2 to 4 pieces writes
        // pieces 2 and 3.
        if (old <= 1)
            for (int k = 0; k < pieces; ++k)
            {
                s.pieceStart[k] = s.start;
                s.pieceEnd[k] = s.end;
                s.pieceCurve[k] = s.curve;
            }
        else
            for (int k = old; k < pieces; ++k)
            {
                s.pieceStart[k] = s.pieceStart[0];
                s.pieceEnd[k] = s.pieceEnd[0];
                s.pieceCurve[k] = s.pieceCurve[0];
            }
    }
    return true;
}

void rotateStepNodes (CurveNode (&nodes)[maxCurveNodes], int& count, float phase)
{
    count = juce::jlimit (2, maxCurveNodes, count);
    // Wraps the phase into one cycle: -0.25 becomes 0.75. A phase next to 0 or 1 is a full turn
    // and leaves the nodes alone.
    phase -= std::floor (phase);
    if (phase < 1.0e-6f || phase > 1.0f - 1.0e-6f)
        return;

    // The cycle's points without the closing one, moved and wrapped.
    std::vector<CurveNode> moved;
    for (int i = 0; i < count - 1; ++i)
    {
        auto n = nodes[i];
        n.x += phase;
        if (n.x >= 1.0f)
            n.x -= 1.0f;
        moved.push_back (n);
    }
    // The sort has to be stable: nodes at the same x form a vertical jump, and swapping them would
    // reverse it.
    std::stable_sort (moved.begin(), moved.end(),
                      [] (const CurveNode& a, const CurveNode& b) { return a.x < b.x; });

    // With no node landing on 0 the curve grows by one: nodes at 0 and 1 moved by 0.25 become 0,
    // 0.25 and 1. If the larger curve exceeds maxCurveNodes, the nodes stay as they were.
    if (moved.front().x > 1.0e-6f)
    {
        // The wrap point becomes the new start: the level there, the bend of the segment it cuts.
        if ((int)moved.size() + 2 > maxCurveNodes)
            return;
        const float at = 1.0f - phase;
        int segment = count - 2;
        for (int i = 0; i < count - 1; ++i)
            if (at < nodes[i + 1].x)
            {
                segment = i;
                break;
            }
        const CurveNode start{0.0f, qs::modulation::evaluateCurve (nodes, count, at), nodes[segment].curve};
        moved.insert (moved.begin(), start);
    }
    // The closing node repeats the start at x = 1, and its curve is 0 because no segment follows
    // it.
    moved.front().x = 0.0f;
    auto last = moved.front();
    last.x = 1.0f;
    last.curve = 0.0f;
    moved.push_back (last);

    count = (int)moved.size();
    for (int i = 0; i < count; ++i)
        nodes[i] = moved[(size_t)i];
}

bool rotatePattern (ModulationSettings& settings, int direction)
{
    if (settings.stepLength < 1)
        return false;
    const int length = std::min ((int)settings.stepLength, numSteps);
    if (length < 2)
        return false;

    qs::modulation::ModulationStep steps[numSteps];
    std::copy (std::begin (settings.steps), std::end (settings.steps), std::begin (steps));
    // Adding the length before the second modulo keeps the index positive: with 4 steps and
    // direction 1, step 0 reads old step 3. Steps past the length stay put.
    for (int i = 0; i < length; ++i)
        settings.steps[i] = steps[(((i - direction) % length) + length) % length];

    float pencil[numPencilPoints];
    std::copy (std::begin (settings.stepPencil), std::end (settings.stepPencil), std::begin (pencil));
    // One step in pencil points, rounded to a whole point: 128 points over 16 steps move by 8.
    const int shift = (int)std::round ((double)direction * numPencilPoints / length);
    for (int i = 0; i < numPencilPoints; ++i)
        settings.stepPencil[i] =
            pencil[(((i - shift) % numPencilPoints) + numPencilPoints) % numPencilPoints];

    int count = settings.stepNodeCount;
    rotateStepNodes (settings.stepNodes, count, (float)direction / (float)length);
    settings.stepNodeCount = count;
    return true;
}

juce::String stepValueLabel (float value, bool quantized, bool bipolar, int semitoneRange)
{
    // Bipolar values are stored as 0 to 1 with zero at 0.5, so 0.75 with a range of 12 reads "+6",
    // and "+9" when unipolar.
    if (bipolar)
        value = 2.0f * value - 1.0f;
    if (!quantized)
        return juce::String (value, 2);
    const int n = (int)std::round ((double)semitoneRange * value);
    return n > 0 ? "+" + juce::String (n) : juce::String (n);
}

int pencilSmoothPasses (float p)
{
    // The cube leaves fine control at the left: 1 pass at 0, 8 at 0.5 and 61 at 1.
    p = juce::jlimit (0.0f, 1.0f, p);
    return 1 + (int)(60.0f * p * p * p);
}

int pencilGridItem (int gridX)
{
    // Item ids start at 2 after "Off", so a grid of 16, at index 4, gives item 6.
    const int grids[] = {2, 4, 8, 12, 16, 24, 32, 64};
    for (int i = 0; i < 8; ++i)
        if (grids[i] == gridX)
            return i + 2;
    return 1;
}

KeyEnvelopeVisibility keyEnvelopeVisibility (int keyEnvMode)
{
    // A mode outside 0 to 2 shows none of the groups.
    KeyEnvelopeVisibility v;
    v.stageKnobs = keyEnvMode == 0;
    v.lengthKnob = keyEnvMode == 1;
    v.segmentKnobs = keyEnvMode == 2;
    v.loopToggle = keyEnvMode == 1 || keyEnvMode == 2;
    return v;
}

NoteToggleState inputNoteToggle (bool frequencyBased)
{
    return {frequencyBased, frequencyBased
                                ? "Snap the summed note / velocity / random offset to musical notes"
                                : notFrequencyBased};
}

NoteToggleState stepNoteToggle (bool frequencyBased)
{
    return {frequencyBased,
            frequencyBased
                ? "Snap the step values to musical notes. The Amount knob becomes the semitone range."
                : notFrequencyBased};
}
} // namespace qs::gui
