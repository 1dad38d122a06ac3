/*
 * Checks the functions that edit a ModulationSettings pattern or derive labels, grid items, knob
 * visibility and tooltips from plain values. The split and rotate tests prepare settings, call the
 * function and read the same object back, with the returned bool telling whether anything changed.
 * The table tests run inputs against expected results. The last test sends a pattern through a
 * real StepSequencerBarEditor into a second settings object. Copied values are compared exactly,
 * while evaluated curves get a small tolerance.
 */
#include "gui/modulation/PatternSectionRules.h"
#include "gui/modulation/StepSequencerBarEditor.h"
#include "modulation/ModulationMapping.h"

#include <gtest/gtest.h>

using qs::modulation::ModulationSettings;

TEST (PatternSectionRules, SplittingCopiesTheStepIntoNewPiecesAndKeepsTheRest)
{
    ModulationSettings s;
    // A reference, so the checks below see what splitStep writes into the settings.
    auto& step = s.steps[2];
    step.start = 0.9f;
    step.end = 0.1f;
    step.curve = 0.4f;

    // The step starts undivided, so all three pieces take its own start, end and curve.
    EXPECT_TRUE (qs::gui::splitStep (s, 2, 3));
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (step.pieceStart[k], 0.9f) << k;
        EXPECT_EQ (step.pieceEnd[k], 0.1f) << k;
        EXPECT_EQ (step.pieceCurve[k], 0.4f) << k;
    }
    // Pieces 0, 1 and 2 now hold 0.3, 0.6 and 0.9, so the level found in pieces 3 and 4 tells
    // which source they were copied from.
    step.pieceStart[0] = 0.3f;
    step.pieceStart[1] = 0.6f;
    EXPECT_TRUE (qs::gui::splitStep (s, 2, 5));
    EXPECT_EQ (step.pieceStart[3], 0.3f) << "new pieces copy piece 0";
    EXPECT_EQ (step.pieceStart[4], 0.3f);
    EXPECT_EQ (step.pieceStart[2], 0.9f) << "old pieces stay";
    // Reducing the count keeps the levels of the pieces that remain.
    EXPECT_TRUE (qs::gui::splitStep (s, 2, 2));
    EXPECT_EQ (step.pieceStart[0], 0.3f);
    EXPECT_EQ (step.pieceStart[1], 0.6f);
    EXPECT_TRUE (qs::gui::splitStep (s, 2, 1));
    EXPECT_EQ (step.start, 0.9f) << "the undivided step is as it was";
    // The step is already undivided, so nothing changes and the result is false.
    EXPECT_FALSE (qs::gui::splitStep (s, 2, 1));

    // The step index is limited to the shown steps, the count to 1..6.
    EXPECT_TRUE (qs::gui::splitStep (s, 40, 9));
    // Index 40 is limited to the last of the 8 shown steps, index 7, and 9 pieces to 6.
    EXPECT_EQ (s.steps[7].split, 6);
    EXPECT_EQ (s.steps[40].split, 1);
}

// Moves the pattern one step later and then back, comparing it with a copy taken beforehand.
TEST (PatternSectionRules, RotatingMovesShownStepsPencilAndNodesByOneStep)
{
    ModulationSettings s;
    // Every step and every pencil cell gets its own value, so a wrong source index can't go
    // unnoticed. Multiples of 1/64 and 1/128 are exact in a float, which allows exact comparison.
    for (int i = 0; i < 64; ++i)
        s.steps[i].start = (float)i / 64.0f;
    for (int i = 0; i < 128; ++i)
        s.stepPencil[i] = (float)i / 128.0f;
    s.stepNodeCount = 3;
    s.stepNodes[0] = {0.0f, 0.2f, 0.0f};
    s.stepNodes[1] = {0.5f, 0.8f, 0.0f};
    s.stepNodes[2] = {1.0f, 0.2f, 0.0f};
    const auto before = s;

    ASSERT_TRUE (qs::gui::rotatePattern (s, 1));
    EXPECT_EQ (s.steps[0].start, before.steps[7].start) << "step 8 becomes step 1";
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ (s.steps[i].start, before.steps[i - 1].start) << i;
    // Steps beyond the shown length of 8 take no part in the rotation.
    for (int i = 8; i < 64; ++i)
        EXPECT_EQ (s.steps[i].start, before.steps[i].start) << i;
    // One step of 8 covers 128 / 8 = 16 pencil cells, so cell 0 moves to 16 and cell 112 wraps
    // round to 0.
    EXPECT_EQ (s.stepPencil[16], before.stepPencil[0]);
    EXPECT_EQ (s.stepPencil[0], before.stepPencil[112]) << "wrapping";
    for (const float x : {0.0f, 0.1f, 0.3f, 0.62f, 0.9f})
    {
        // The new curve at x must equal the old one an eighth earlier, plus 1 where that falls
        // below 0: x = 0.1 reads the old curve at 0.975, x = 0.3 at 0.175.
        const float wrapped = x - 0.125f < 0.0f ? x + 0.875f : x - 0.125f;
        // Compares the evaluated curves, not the nodes, because the wrap can cut a segment and
        // change the node list. At x = 0 both must give 0.35, three quarters of the way from 0.8
        // down to 0.2.
        EXPECT_NEAR (qs::modulation::evaluateCurve (s.stepNodes, s.stepNodeCount, x),
                     qs::modulation::evaluateCurve (before.stepNodes, before.stepNodeCount, wrapped), 1e-4f)
            << x;
    }
    // The list must still begin at x 0 and end at x 1 after the wrap.
    EXPECT_EQ (s.stepNodes[0].x, 0.0f);
    EXPECT_EQ (s.stepNodes[s.stepNodeCount - 1].x, 1.0f);

    ASSERT_TRUE (qs::gui::rotatePattern (s, -1));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (s.steps[i].start, before.steps[i].start) << "earlier undoes later, " << i;
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (s.stepPencil[i], before.stepPencil[i]) << i;

    // With one step or none there is nowhere to move to, so rotatePattern reports no change.
    s.stepLength = 1;
    EXPECT_FALSE (qs::gui::rotatePattern (s, 1));
    s.stepLength = 0;
    EXPECT_FALSE (qs::gui::rotatePattern (s, 1));
}

TEST (PatternSectionRules, ValueLabelsShowDecimalsOrSignedSemitones)
{
    struct Case
    {
        float value;
        bool quantized, bipolar;
        int range;
        const char* text;
    };
    // Quantized bipolar labels are (2v - 1) times the range: 0.75 gives 0.5 * 12 = +6. Unipolar
    // ones are v times the range, rounded: 0.625 * 12 = 7.5 shows +8. Zero semitones carry no
    // sign, and unquantized values show two decimals.
    for (const auto& c : {Case{0.75f, true, true, 12, "+6"}, Case{0.5f, true, true, 12, "0"},
                          Case{0.25f, true, true, 12, "-6"}, Case{0.5f, true, false, 12, "+6"},
                          Case{0.0f, true, false, 12, "0"}, Case{0.625f, true, false, 12, "+8"},
                          Case{0.75f, false, false, 12, "0.75"}, Case{0.375f, false, true, 12, "-0.25"},
                          Case{0.5f, false, true, 12, "0.00"}})
        EXPECT_EQ (qs::gui::stepValueLabel (c.value, c.quantized, c.bipolar, c.range), juce::String (c.text))
            << c.value << " " << c.quantized << " " << c.bipolar;
}

TEST (PatternSectionRules, SmoothButtonPassesAndGridItems)
{
    // The pass count doesn't grow evenly: half-way gives 8, far below the midpoint of 1 and 61.
    EXPECT_EQ (qs::gui::pencilSmoothPasses (0.0f), 1);
    EXPECT_EQ (qs::gui::pencilSmoothPasses (0.5f), 8);
    EXPECT_EQ (qs::gui::pencilSmoothPasses (1.0f), 61);
    struct Case
    {
        int grid, item;
    };
    // Grids without an entry of their own, such as 3 and 0, fall back to item 1, the same as grid
    // 1.
    for (const auto& c : {Case{64, 9}, Case{32, 8}, Case{24, 7}, Case{16, 6}, Case{12, 5}, Case{8, 4},
                          Case{4, 3}, Case{2, 2}, Case{3, 1}, Case{1, 1}, Case{0, 1}})
        EXPECT_EQ (qs::gui::pencilGridItem (c.grid), c.item) << c.grid;
}

TEST (PatternSectionRules, KeyEnvelopeModesShowTheirOwnKnobs)
{
    struct Case
    {
        int mode;
        bool stages, length, segments, loop;
    };
    // Each mode shows one group of knobs, and the loop toggle joins in modes 1 and 2.
    for (const auto& c : {Case{0, true, false, false, false}, Case{1, false, true, false, true},
                          Case{2, false, false, true, true}})
    {
        const auto v = qs::gui::keyEnvelopeVisibility (c.mode);
        EXPECT_EQ (v.stageKnobs, c.stages) << c.mode;
        EXPECT_EQ (v.lengthKnob, c.length) << c.mode;
        EXPECT_EQ (v.segmentKnobs, c.segments) << c.mode;
        EXPECT_EQ (v.loopToggle, c.loop) << c.mode;
    }
}

TEST (PatternSectionRules, NoteTogglesWorkOnlyForFrequencyBasedParameters)
{
    const auto input = qs::gui::inputNoteToggle (true);
    EXPECT_TRUE (input.enabled);
    EXPECT_EQ (input.tooltip, "Snap the summed note / velocity / random offset to musical notes");
    const auto step = qs::gui::stepNoteToggle (true);
    EXPECT_TRUE (step.enabled);
    // Compares just the opening sentence, so text after it can change without failing this test.
    EXPECT_TRUE (step.tooltip.startsWith ("Snap the step values to musical notes."));
    for (const auto& off : {qs::gui::inputNoteToggle (false), qs::gui::stepNoteToggle (false)})
    {
        EXPECT_FALSE (off.enabled);
        EXPECT_TRUE (off.tooltip.contains ("isn't frequency-based")) << off.tooltip;
    }
}

TEST (PatternSectionRules, EditorPatternRoundTripsThroughTheSetup)
{
    ModulationSettings s;
    s.stepMode = 3;
    s.stepLength = 5;
    s.steps[4].start = 0.8f;
    s.stepPencil[100] = 1.7f; // limited on the way in
    s.stepNodeCount = 3;
    s.stepNodes[1] = {0.4f, 0.9f, 0.3f};
    s.stepNodes[2] = {1.0f, 0.5f, 0.0f};
    s.stepNodesLinked = false;
    qs::gui::StepSequencerBarEditor editor;
    qs::gui::loadPatternIntoEditor (editor, s);
    EXPECT_EQ (editor.getMode(), 3);
    EXPECT_EQ (editor.getNumSteps(), 5);

    // Starts from defaults, so the values checked below must have come through the editor.
    ModulationSettings back;
    qs::gui::copyPatternFromEditor (editor, back);
    EXPECT_EQ (back.steps[4].start, 0.8f);
    EXPECT_EQ (back.stepPencil[100], 1.0f);
    EXPECT_EQ (back.stepNodeCount, 3);
    EXPECT_EQ (back.stepNodes[1].curve, 0.3f);
    EXPECT_FALSE (back.stepNodesLinked);
}
