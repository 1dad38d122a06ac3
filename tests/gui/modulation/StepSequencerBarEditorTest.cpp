/*
 * Drives a StepSequencerBarEditor with synthetic mouse events and setter calls, then checks its
 * stored pattern, its callbacks and the pixels it paints. EditorRig fixes the bounds so that a
 * step, cell or level translates into a known pixel, and it counts onChange reports. A gesture
 * runs press, drag, release in that order, because press records the point that the later events
 * carry as their origin. The painting tests render into an image and either read single pixels or
 * compare two renderings that differ in one setting.
 */
#include "gui/modulation/StepSequencerBarEditor.h"
#include "modulation/ModulationMapping.h"
#include "modulation/qsRandomizationManager.h"
#include "support/ImageTools.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using qs::gui::StepSequencerBarEditor;
using qs::test::leftButton;
using qs::test::mouseEventAt;

namespace
{
// An editor whose plot is exactly (6, 6, 400, 200): 8 steps of 50 pixels.
struct EditorRig
{
    EditorRig()
    {
        editor.setBounds (0, 0, 407, 207);
        editor.onChange = [this] { ++changes; };
    }

    // The point at u across the plot and at level v.
    static juce::Point<float> at (float u, float v) { return {6.0f + 400.0f * u, 206.0f - 200.0f * v}; }
    // The centre of step i (of 8) at level v, or a fraction o across the step.
    static juce::Point<float> onStep (int i, float v, float o = 0.5f)
    {
        // Levels grow upward while y grows downward: the centre of step 2 at level 0.9 is (131,
        // 26).
        return {6.0f + 50.0f * (float)i + 50.0f * o, 206.0f - 200.0f * v};
    }
    // Pencil cell c at level v.
    static juce::Point<float> onCell (int c, float v) { return at ((float)c / 127.0f, v); }

    void press (juce::Point<float> p, juce::ModifierKeys mods = leftButton)
    {
        // The press point is kept because drag and release pass it on as the place where the
        // gesture began.
        editor.mouseDown (mouseEventAt (editor, p, mods));
        downAt = p;
    }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = leftButton)
    {
        editor.mouseDrag (mouseEventAt (editor, p, mods, 1, true, downAt));
    }
    void release (juce::Point<float> p)
    {
        editor.mouseUp (mouseEventAt (editor, p, leftButton, 1, true, downAt));
    }
    void doubleClick (juce::Point<float> p, juce::ModifierKeys mods = leftButton)
    {
        // Sends the double click alone, with a click count of 2 and no press before it, so the
        // reports counted are the double click's own.
        editor.mouseDoubleClick (mouseEventAt (editor, p, mods, 2));
    }

    StepSequencerBarEditor editor;
    juce::Point<float> downAt;
    int changes = 0;
};

// A step with the given piece count and the other fields at their defaults. The count is not
// limited here, which lets the wheel test pass 0 and 9.
qs::modulation::ModulationStep splitStep (int pieces)
{
    qs::modulation::ModulationStep s;
    s.split = pieces;
    return s;
}
} // namespace

TEST (StepSequencerBarEditor, PlotIsInsetBySixWithoutALookAndFeel)
{
    EditorRig rig;
    EXPECT_EQ (rig.editor.getPlotArea(), juce::Rectangle<float> (6.0f, 6.0f, 400.0f, 200.0f));
}

TEST (StepSequencerBarEditor, SnapValueRoundsToTheScaleWithinTheRange)
{
    struct Case
    {
        bool enabled;
        int polarity;
        int scale; // 0 chromatic, 1 major
        int range;
        float in, out;
    };
    // Unipolar results are semitones over the range, so 7 of 12 is 7/12. Bipolar results map
    // -range..range onto 0..1, so +7 is (7/12 + 1) / 2, about 0.79. A tie between two scale notes
    // goes to the upper one, for negative values too. With the range raised from 0 to 1, 0.3 is
    // 0.3 semitones and rounds to 0.
    const Case cases[] = {
        {true, 0, 1, 12, 0.5f, 7.0f / 12.0f},                   // 6 is not in the scale: the upper neighbour
        {true, 1, 1, 12, 0.75f, (7.0f / 12.0f + 1.0f) / 2.0f},  // bipolar: +6 -> +7
        {true, 1, 1, 12, 0.25f, (-5.0f / 12.0f + 1.0f) / 2.0f}, // -6 -> -5
        {true, 0, 0, 12, 0.3f, 4.0f / 12.0f},                   // 3.6 -> 4
        {true, 0, 0, 0, 0.3f, 0.0f},                            // a range below 2 becomes 1
        {true, 0, 0, 12, 1.0f, 1.0f},
        {false, 0, 1, 12, 0.37f, 0.37f},
    };
    for (const auto& c : cases)
    {
        StepSequencerBarEditor editor;
        editor.setPolarity (c.polarity);
        editor.setQuantize (c.enabled, c.scale, c.range);
        EXPECT_NEAR (editor.snapValue (c.in), c.out, 1e-5f)
            << c.in << " scale " << c.scale << " range " << c.range;
    }
}

TEST (StepSequencerBarEditor, BarDragDrawsALineAcrossEveryStepAndContinuesFromTheLastPoint)
{
    EditorRig rig;
    rig.press (EditorRig::onStep (1, 0.2f));
    rig.drag (EditorRig::onStep (5, 0.8f)); // one fast event
    // The line rises from 0.2 to 0.8 over four steps, 0.15 a step. Steps 0, 6 and 7 lie outside
    // the stroke and keep the default 0.5.
    const float expected[] = {0.5f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 0.5f, 0.5f};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (rig.editor.getStep (i).start, expected[i], 1e-4f) << i;

    // The new line runs back from step 5 at 0.8 to step 3 at 0.2, which puts step 4 at 0.5. A line
    // from the original press would have left step 4 at 0.65.
    rig.drag (EditorRig::onStep (3, 0.2f));
    EXPECT_NEAR (rig.editor.getStep (5).start, 0.8f, 1e-4f);
    EXPECT_NEAR (rig.editor.getStep (4).start, 0.5f, 1e-4f) << "drawn from step 6, not from step 2";
    EXPECT_NEAR (rig.editor.getStep (3).start, 0.2f, 1e-4f);
    // One report for each mouse event, however many steps it changed: the press and two drags.
    EXPECT_EQ (rig.changes, 3);
}

TEST (StepSequencerBarEditor, BarEditsAreSnappedToTheScale)
{
    EditorRig rig;
    rig.editor.setPolarity (0);
    rig.editor.setQuantize (true, 1, 12);
    // Level 0.5 is semitone 6 of 12, which the major scale lacks, so the stored value itself
    // becomes 7/12.
    rig.press (EditorRig::onStep (0, 0.5f));
    EXPECT_NEAR (rig.editor.getStep (0).start, 7.0f / 12.0f, 1e-5f);
}

TEST (StepSequencerBarEditor, RampPressPicksStartEndOrCurveByItsPlaceInTheStep)
{
    struct Case
    {
        float across;
        StepSequencerBarEditor::DragKind kind;
    };
    using K = StepSequencerBarEditor::DragKind;
    // The step is divided at about one third and two thirds: 0.33 still takes the start, 0.34 the
    // curve and 0.67 the end.
    for (const auto& c : {Case{0.2f, K::rampStart}, Case{0.8f, K::rampEnd}, Case{0.5f, K::curve},
                          Case{0.34f, K::curve}, Case{0.33f, K::rampStart}, Case{0.67f, K::rampEnd}})
    {
        EditorRig rig;
        rig.editor.setMode (StepSequencerBarEditor::Ramp);
        rig.press (EditorRig::onStep (2, 0.9f, c.across));
        EXPECT_EQ (rig.editor.getDragKind(), c.kind) << c.across;
        const auto s = rig.editor.getStep (2);
        // The part that was not picked must keep its default of 0.5.
        EXPECT_NEAR (s.start, c.kind == K::rampStart ? 0.9f : 0.5f, 1e-4f) << c.across;
        EXPECT_NEAR (s.end, c.kind == K::rampEnd ? 0.9f : 0.5f, 1e-4f) << c.across;
        // On a flat ramp a press at level v sets the curve to 1 - 2v, so 0.9 gives -0.8.
        EXPECT_NEAR (s.curve, c.kind == K::curve ? -0.8f : 0.0f, 1e-4f) << c.across;

        // Sideways moves keep editing the pressed step.
        rig.drag (EditorRig::onStep (6, 0.1f, c.across));
        // The mouse is now over step 6, which must stay at its default.
        EXPECT_EQ (rig.editor.getStep (6).start, 0.5f);
    }
}

// The curve's sign has to flip with the slope for the ramp to bend toward the mouse, so the same
// gesture is tried on a rising and a falling ramp.
TEST (StepSequencerBarEditor, RampCurveDragBulgesTowardTheMouseWhateverTheSlope)
{
    for (const bool rising : {true, false})
    {
        EditorRig rig;
        rig.editor.setMode (StepSequencerBarEditor::Ramp);
        auto s = rig.editor.getStep (0);
        s.start = rising ? 0.2f : 0.8f;
        s.end = rising ? 0.8f : 0.2f;
        rig.editor.setStep (0, s);
        // A press at the very top asks for the strongest upward bend: -1 on a rising ramp, +1 on a
        // falling one.
        rig.press (EditorRig::onStep (0, 1.0f));
        const float c = rig.editor.getStep (0).curve;
        EXPECT_EQ (c, rising ? -1.0f : 1.0f);
        // Bulging upward: the middle of the ramp lies above the straight line.
        EXPECT_GT (rig.editor.valueAt (0, 0.5f), 0.5f + 0.2f) << rising;

        // The curve follows the mouse's level, not the distance moved since the press, so level
        // 0.5 gives 0 exactly.
        rig.drag (EditorRig::onStep (0, 0.5f));
        EXPECT_EQ (rig.editor.getStep (0).curve, 0.0f) << "the middle makes it straight";
    }
}

TEST (StepSequencerBarEditor, PaintingPiecesStaysInThePressedStepAndKeepsPaintingTheLastPiece)
{
    EditorRig rig;
    rig.editor.setStep (2, splitStep (4));
    // Four pieces share the 50 pixels of step 2, 12.5 each, starting at x = 6 + 2 * 50 = 106.
    const float pw = 50.0f / 4.0f;
    auto onPiece = [&] (int k, float v)
    { return juce::Point<float> (106.0f + pw * ((float)k + 0.5f), 206.0f - 200.0f * v); };
    rig.press (onPiece (1, 0.9f));
    // The drag skips over piece 2 in one event, and that piece must be filled too, while piece 0
    // before the press keeps its default.
    rig.drag (onPiece (3, 0.9f));
    auto s = rig.editor.getStep (2);
    EXPECT_FLOAT_EQ (s.pieceStart[0], 0.5f);
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR (s.pieceStart[k], 0.9f, 1e-4f) << k;

    // Far to the right of the pressed step the piece index stops at the last one, so piece 3 takes
    // the new level and step 5 stays untouched.
    rig.drag (EditorRig::onStep (5, 0.3f));
    s = rig.editor.getStep (2);
    EXPECT_NEAR (s.pieceStart[3], 0.3f, 1e-4f);
    EXPECT_NEAR (s.pieceStart[2], 0.9f, 1e-4f);
    EXPECT_EQ (rig.editor.getStep (5).start, 0.5f);
    EXPECT_EQ (rig.editor.getStep (5).pieceStart[3], 0.5f);

    // Bar mode shows each piece's level.
    EXPECT_NEAR (rig.editor.valueAt (2, 0.3f), 0.9f, 1e-4f);
    // 0.99 * 4 = 3.96 falls in piece 3, repainted to 0.3, whereas the 0.3 above is 1.2 and falls
    // in piece 1.
    EXPECT_NEAR (rig.editor.valueAt (2, 0.99f), 0.3f, 1e-4f);
}

TEST (StepSequencerBarEditor, DoubleClickResetsTheStepButNotItsPieces)
{
    EditorRig rig;
    rig.editor.setPolarity (0);
    // With a split of 1 the piece levels aren't in use, yet the step still stores them, and the
    // reset must leave them alone.
    auto s = splitStep (1);
    s.start = 0.9f;
    s.end = 0.1f;
    s.curve = 0.4f;
    s.pieceStart[2] = 0.2f;
    rig.editor.setStep (3, s);
    rig.doubleClick (EditorRig::onStep (3, 0.1f));
    const auto after = rig.editor.getStep (3);
    // The reset level is 0.5 even with polarity 0, where the range starts at 0.
    EXPECT_EQ (after.start, 0.5f);
    EXPECT_EQ (after.end, 0.5f);
    EXPECT_EQ (after.curve, 0.0f);
    EXPECT_EQ (after.pieceStart[2], 0.2f);
    EXPECT_EQ (rig.changes, 1);

    rig.doubleClick ({406.5f, 100.0f}); // right edge is outside
    EXPECT_EQ (rig.changes, 1);
}

TEST (StepSequencerBarEditor, RightClickTogglesTheFlagInsteadOfEditingWhenAManagerIsSet)
{
    qsRandomizationManager manager;
    EditorRig rig;
    rig.editor.setRandomization (&manager, "MOD_STEP_VALUES");
    // The flag has to start on; otherwise finding it off after the click would not prove a toggle.
    ASSERT_TRUE (manager.isRandomizable ("MOD_STEP_VALUES"));
    rig.press (EditorRig::onStep (0, 0.9f), qs::test::rightButton);
    EXPECT_FALSE (manager.isRandomizable ("MOD_STEP_VALUES"));
    // The right click counts as handled by the toggle, so it neither writes the step nor reports a
    // change.
    EXPECT_EQ (rig.editor.getStep (0).start, 0.5f);
    EXPECT_EQ (rig.changes, 0);

    int randomised = 0;
    rig.editor.onRandomisePattern = [&] { ++randomised; };
    rig.press (EditorRig::onStep (0, 0.9f),
               qs::test::with (qs::test::rightButton, juce::ModifierKeys::altModifier));
    EXPECT_EQ (randomised, 1);
    // The flag was already off from the first click, so a second toggle would have turned it on
    // again.
    EXPECT_FALSE (manager.isRandomizable ("MOD_STEP_VALUES")) << "alt + right click randomises only";

    // A null manager takes away the toggle, and the right button then edits as the left one does.
    rig.editor.setRandomization (nullptr, {});
    rig.press (EditorRig::onStep (0, 0.9f), qs::test::rightButton);
    EXPECT_NEAR (rig.editor.getStep (0).start, 0.9f, 1e-4f) << "without a manager it edits";
}

TEST (StepSequencerBarEditor, WheelAsksForOneMoreOrFewerPiecesAndAlwaysConsumesTheEvent)
{
    // A JUCE component that doesn't handle the wheel passes it to its parent, so this counter
    // shows whether the editor kept the event.
    struct Parent : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };
    struct Case
    {
        int split;
        float deltaY;
        int expected; // 0 = no call
    };
    // Growing stops at 6 and shrinking at 1. Stored counts outside that range are limited before
    // the step is taken: 0 counts as 1 and asks for 2, 9 counts as 6 and asks for 5.
    for (const auto& c : {Case{1, 0.5f, 2}, Case{3, -0.5f, 2}, Case{6, 0.5f, 0}, Case{1, -0.5f, 0},
                          Case{0, 0.5f, 2}, Case{9, -0.5f, 5}})
    {
        Parent parent;
        EditorRig rig;
        parent.addAndMakeVisible (rig.editor);
        rig.editor.setStep (4, splitStep (c.split));
        // These starting values stand for no call, since a real request has at least one piece.
        int calledStep = -1, calledPieces = 0;
        rig.editor.onSplitStep = [&] (int step, int pieces)
        {
            calledStep = step;
            calledPieces = pieces;
        };
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.deltaY;
        rig.editor.mouseWheelMove (mouseEventAt (rig.editor, EditorRig::onStep (4, 0.5f), {}), wheel);
        EXPECT_EQ (calledPieces, c.expected) << c.split << " " << c.deltaY;
        if (c.expected != 0)
        {
            EXPECT_EQ (calledStep, 4);
        }
        // The event is kept even when the count is at its limit and no request is made.
        EXPECT_EQ (parent.wheels, 0) << c.split << " " << c.deltaY;
        // The editor only asks through onSplitStep. This callback stores nothing in the step, so
        // the step keeps its count, even 0 or 9.
        EXPECT_EQ (rig.editor.getStep (4).split, c.split) << "the owner changes the split";
    }

    // In Pencil mode the wheel goes on to the parent.
    Parent parent;
    EditorRig rig;
    parent.addAndMakeVisible (rig.editor);
    // A callback is set so that the mode alone, and not a lack of anyone to ask, explains why the
    // event moves on.
    rig.editor.onSplitStep = [] (int, int) {};
    rig.editor.setMode (StepSequencerBarEditor::Pencil);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    rig.editor.mouseWheelMove (mouseEventAt (rig.editor, EditorRig::onStep (4, 0.5f), {}), wheel);
    EXPECT_EQ (parent.wheels, 1);
}

TEST (StepSequencerBarEditor, SplitMenuTicksTheCurrentCountAndCtrlClickDoesNotEdit)
{
    EditorRig rig;
    rig.editor.setStep (1, splitStep (3));
    const auto items = rig.editor.splitMenuItems (1);
    ASSERT_EQ (items.size(), 6u);
    EXPECT_EQ (items[0].text, "No split");
    EXPECT_EQ (items[4].text, "5 pieces");
    for (const auto& item : items)
        EXPECT_EQ (item.ticked, item.id == 3) << item.id;
    // Index 99 is limited to the last of the 8 steps, which is undivided, so "No split" has the
    // tick.
    EXPECT_TRUE (rig.editor.splitMenuItems (99)[0].ticked) << "index limited to the shown steps";
}

TEST (StepSequencerBarEditor, BrushesStampTheirShapeIntoTheGridCellUnderTheMouse)
{
    struct Case
    {
        const char* name;
        int brush, grid, polarity;
        float level;
        float across;            // place in the cycle
        int first, last;         // stamped cells
        // A plain function pointer is enough because the lambdas below capture nothing.
        float (*expected) (int); // the value of a stamped cell
    };
    // A grid column spans 128 / grid cells: with grid 8, 2.5 / 8 lies in column 2, cells 32 to 47.
    // Shapes rise from 0.5 with polarity 1 and from 0 with polarity 0. The Up ramp divides by the
    // full 16 cells, so its last cell reaches 0.5 + 15/16 * 0.4 = 0.875 and not 0.9. The Tri shape
    // peaks at cell 32, the middle of its 64.
    const Case cases[] = {
        {"Up", 3, 8, 1, 0.9f, 2.5f / 8.0f, 32, 47,
         [] (int i) { return 0.5f + (float)(i - 32) / 16.0f * 0.4f; }},
        {"Half", 5, 4, 0, 0.6f, 0.1f, 0, 31, [] (int i) { return i <= 16 ? 0.6f : 0.0f; }},
        {"Step", 1, 8, 1, 0.2f, 0.99f, 112, 127, [] (int) { return 0.2f; }},
        {"Down", 2, 1, 0, 0.8f, 0.5f, 0, 127, [] (int i) { return 0.8f * (1.0f - (float)i / 128.0f); }},
        {"Tri", 4, 2, 1, 1.0f, 0.25f, 0, 63,
         [] (int i) { return 0.5f + 0.5f * (i <= 32 ? (float)i / 32.0f : (float)(64 - i) / 32.0f); }},
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.editor.setMode (StepSequencerBarEditor::Pencil);
        rig.editor.setBrush (c.brush);
        rig.editor.setPencilGrid (c.grid);
        rig.editor.setPolarity (c.polarity);
        // A level of 0.33 in every cell beforehand makes a cell written outside the column show
        // up.
        for (int i = 0; i < 128; ++i)
            rig.editor.setPencilValue (i, 0.33f);
        rig.press (EditorRig::at (c.across, c.level));
        for (int i = 0; i < 128; ++i)
        {
            const bool stamped = i >= c.first && i <= c.last;
            EXPECT_NEAR (rig.editor.getPencilValue (i), stamped ? c.expected (i) : 0.33f, 1e-4f)
                << c.name << " " << i;
        }
        // A stamp changes many cells but is reported once.
        EXPECT_EQ (rig.changes, 1) << c.name;
    }
}

TEST (StepSequencerBarEditor, FreePencilWritesOnlyThePressedCellAndFillsFastStrokes)
{
    EditorRig rig;
    rig.editor.setMode (StepSequencerBarEditor::Pencil);
    rig.press (EditorRig::onCell (10, 0.2f));
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (rig.editor.getPencilValue (i), i == 10 ? 0.2f : 0.5f, 1e-4f) << i;
    rig.drag (EditorRig::onCell (20, 0.7f));
    // Eleven cells share the rise from 0.2 to 0.7, 0.05 a cell, although only one event arrived.
    for (int i = 10; i <= 20; ++i)
        EXPECT_NEAR (rig.editor.getPencilValue (i), 0.2f + 0.05f * (float)(i - 10), 1e-3f) << i;
    EXPECT_EQ (rig.editor.getPencilValue (21), 0.5f);
    rig.drag (EditorRig::onCell (15, 0.0f)); // back again: from cell 20
    // From 0.7 at cell 20 down to 0 at cell 15 is 0.14 a cell, so cell 18 holds 3 * 0.14 = 0.42.
    EXPECT_NEAR (rig.editor.getPencilValue (18), 0.7f * 0.6f, 1e-3f);
    EXPECT_NEAR (rig.editor.getPencilValue (20), 0.7f, 1e-3f);
}

TEST (StepSequencerBarEditor, SmoothPencilSpreadsASpikeAndLeavesTheEndsAndFlatCurves)
{
    StepSequencerBarEditor editor;
    int changes = 0;
    editor.onChange = [&] { ++changes; };
    // One spike in a flat curve, with the two end cells at 0.9 so that smoothing them would be
    // noticed.
    for (int i = 0; i < 128; ++i)
        editor.setPencilValue (i, i == 64 ? 1.0f : (i == 0 || i == 127 ? 0.9f : 0.0f));
    editor.smoothPencil (61);
    EXPECT_EQ (editor.getPencilValue (0), 0.9f);
    EXPECT_EQ (editor.getPencilValue (127), 0.9f);
    EXPECT_LT (editor.getPencilValue (64), 0.2f);
    // Cell 58 is six cells from the spike and began at 0, so its level has spread there over the
    // 61 passes.
    EXPECT_GT (editor.getPencilValue (58), 0.02f);
    // Cells 60 and 68 are both four cells from the spike.
    EXPECT_NEAR (editor.getPencilValue (60), editor.getPencilValue (68), 1e-6f) << "symmetric";
    // The 128 setPencilValue calls report nothing; only the smoothing does.
    EXPECT_EQ (changes, 1);

    for (int i = 0; i < 128; ++i)
        editor.setPencilValue (i, 0.3f);
    editor.smoothPencil (8);
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (editor.getPencilValue (i), 0.3f, 1e-6f);
    editor.smoothPencil (0);
    // The three smoothPencil calls, with 61, 8 and 0 passes, each report once.
    EXPECT_EQ (changes, 3) << "no passes still reports";
}

namespace
{
// Spreads count nodes evenly from x 0 to 1 at level 0.5. The count must be at least 2, since the
// spacing divides by count - 1, and no more than maxCurveNodes, the size of the array.
void evenNodes (StepSequencerBarEditor& editor, int count, bool link = true)
{
    qs::modulation::CurveNode nodes[qs::modulation::maxCurveNodes];
    for (int i = 0; i < count; ++i)
        nodes[i] = {(float)i / (float)(count - 1), 0.5f, 0.0f};
    editor.setNodes (nodes, count, link);
}
} // namespace

TEST (StepSequencerBarEditor, DoubleClickAddsAndRemovesNodesWithinTheRules)
{
    struct Case
    {
        const char* name;
        int count;
        bool snap;
        juce::Point<float> where;
        int countAfter;
        float newX; // x of node 1 afterwards, or < 0 to skip
    };
    // A double click on a node removes it, unless it is the first or last; elsewhere in the plot
    // it adds one. Snapping uses the 8 step lines: 0.13 goes to 1/8 = 0.125, while 0.03 goes to 0,
    // where the first node already is. In the case with 32 nodes, level 0.95 is well away from the
    // nodes at 0.5, so the click tries to add. Once the inner node is removed, node 1 is the
    // former end at x 1.
    const Case cases[] = {
        {"first node stays", 2, false, EditorRig::at (0.0f, 0.5f), 2, -1.0f},
        {"last node stays", 2, false, EditorRig::at (1.0f, 0.5f), 2, -1.0f},
        {"adds where clicked", 2, false, EditorRig::at (0.3f, 0.8f), 3, 0.3f},
        {"snapped to the step line", 2, true, EditorRig::at (0.13f, 0.8f), 3, 0.125f},
        {"snapped onto the start adds nothing", 2, true, EditorRig::at (0.03f, 0.8f), 2, -1.0f},
        {"no more than 32", 32, false, EditorRig::at (0.51f, 0.95f), 32, -1.0f},
        {"removes an inner node", 3, false, EditorRig::at (0.5f, 0.5f), 2, 1.0f},
        {"outside the plot", 2, false, {400.0f, 300.0f}, 2, -1.0f},
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.editor.setMode (StepSequencerBarEditor::Nodes);
        evenNodes (rig.editor, c.count);
        rig.editor.setSnapNodes (c.snap);
        rig.doubleClick (c.where);
        EXPECT_EQ (rig.editor.getNodeCount(), c.countAfter) << c.name;
        if (c.newX >= 0.0f)
        {
            EXPECT_NEAR (rig.editor.getNode (1).x, c.newX, 1e-4f) << c.name;
        }
        // Of these cases only the ones that added a node end with three, and the new one lies
        // between the two ends.
        if (c.countAfter == 3)
        {
            EXPECT_NEAR (rig.editor.getNode (1).y, 0.8f, 1e-4f) << c.name;
            EXPECT_EQ (rig.editor.getNode (2).x, 1.0f) << c.name;
        }
        // A refused click must not report a change.
        EXPECT_EQ (rig.changes, c.countAfter != c.count ? 1 : 0) << c.name;
    }

    // Shift inverts the snap setting.
    EditorRig rig;
    rig.editor.setMode (StepSequencerBarEditor::Nodes);
    // The snap setting was not touched on this fresh editor and is off, so holding shift turns
    // snapping on for this click.
    rig.doubleClick (EditorRig::at (0.13f, 0.8f),
                     qs::test::with (leftButton, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (rig.editor.getNode (1).x, 0.125f, 1e-4f);
}

TEST (StepSequencerBarEditor, DraggedNodesKeepTheirOrderAndLinkedEndsMoveTogether)
{
    EditorRig rig;
    rig.editor.setMode (StepSequencerBarEditor::Nodes);
    evenNodes (rig.editor, 3);
    rig.press (EditorRig::at (1.0f, 0.5f));
    EXPECT_EQ (rig.editor.getDragKind(), StepSequencerBarEditor::DragKind::moveNode);
    EXPECT_EQ (rig.editor.getHeldNode(), 2);
    // The target x of 0.7 is ignored for an end node, while the level is taken and copied to the
    // other end.
    rig.drag (EditorRig::at (0.7f, 0.9f));
    EXPECT_EQ (rig.editor.getNode (2).x, 1.0f) << "end nodes never move sideways";
    EXPECT_NEAR (rig.editor.getNode (2).y, 0.9f, 1e-4f);
    EXPECT_NEAR (rig.editor.getNode (0).y, 0.9f, 1e-4f) << "linked ends";
    rig.release (EditorRig::at (0.7f, 0.9f));
    EXPECT_EQ (rig.editor.getDragKind(), StepSequencerBarEditor::DragKind::none);
    EXPECT_EQ (rig.editor.getHeldNode(), -1);

    rig.press (EditorRig::at (0.5f, 0.5f));
    rig.drag (EditorRig::at (0.2f, 0.1f));
    EXPECT_NEAR (rig.editor.getNode (1).x, 0.2f, 1e-4f);
    // The node before it is at x 0, so a drag beyond the plot stops there and the order of the
    // nodes holds.
    rig.drag (EditorRig::at (-0.3f, 0.1f));
    EXPECT_EQ (rig.editor.getNode (1).x, 0.0f) << "stops at the neighbour";
    rig.release ({});

    rig.editor.setLinkEnds (false);
    const int before = rig.changes;
    // Node 1 now also sits at x 0, but at level 0.1, so a press at level 0.9 takes hold of node 0.
    rig.press (EditorRig::at (0.0f, 0.9f));
    rig.drag (EditorRig::at (0.0f, 0.3f));
    // Node 2 still has the 0.9 it got while the ends were linked.
    EXPECT_NEAR (rig.editor.getNode (2).y, 0.9f, 1e-4f) << "unlinked";
    rig.editor.setLinkEnds (true);
    EXPECT_NEAR (rig.editor.getNode (2).y, 0.3f, 1e-4f) << "linking copies the first level to the last";
    // The press, the drag and the relinking together make two reports.
    EXPECT_EQ (rig.changes, before + 2);
}

// The curve's sign depends on the slope, so a rising and a falling segment get the same drag and
// both must bend downward.
TEST (StepSequencerBarEditor, SegmentBendFollowsTheMouseByHalfThePlotPerUnit)
{
    for (const bool rising : {true, false})
    {
        EditorRig rig;
        rig.editor.setMode (StepSequencerBarEditor::Nodes);
        qs::modulation::CurveNode nodes[qs::modulation::maxCurveNodes];
        nodes[0] = {0.0f, rising ? 0.2f : 0.8f, 0.0f};
        nodes[1] = {1.0f, rising ? 0.8f : 0.2f, 0.0f};
        rig.editor.setNodes (nodes, 2, false);
        // The middle of the straight line is far from both nodes, so the press takes the segment
        // and not a node.
        rig.press (EditorRig::at (0.5f, 0.5f));
        ASSERT_EQ (rig.editor.getDragKind(), StepSequencerBarEditor::DragKind::bendSegment);
        // Half the plot height, 100 pixels, is one unit of curve, so 50 pixels change it by 0.5.
        rig.drag (EditorRig::at (0.5f, 0.25f)); // down by 50 pixels, a quarter of the plot
        // evaluateCurve reads two nodes from this address, so getNode must return a reference into
        // the editor's contiguous node array.
        const float bent = qs::modulation::evaluateCurve (&rig.editor.getNode (0), 2, 0.5f);
        EXPECT_NEAR (std::abs (rig.editor.getNode (0).curve), 0.5f, 1e-4f) << rising;
        EXPECT_LT (bent, 0.5f) << "bent toward the mouse, rising " << rising;
        // 500 pixels below the press would be five units; the curve stops at 1.
        rig.drag (EditorRig::at (0.5f, -2.0f));
        EXPECT_EQ (std::abs (rig.editor.getNode (0).curve), 1.0f);
    }
}

TEST (StepSequencerBarEditor, PaintsNothingWhenThePlotIsTooSmall)
{
    // The plot is 7 pixels smaller than the editor in each direction: 9 leaves 2, too little to
    // paint, while 11 leaves 4, just enough.
    for (const auto size : {juce::Point<int> (9, 100), juce::Point<int> (100, 9), juce::Point<int> (11, 11)})
    {
        StepSequencerBarEditor editor;
        editor.setSize (size.x, size.y);
        const auto image = qs::test::drawInto (size.x, size.y, [&] (juce::Graphics& g) { editor.paint (g); });
        // The expectation comes from the plot area the editor reports, with 4 pixels as the
        // smallest size in both directions.
        const bool big = editor.getPlotArea().getWidth() >= 4.0f && editor.getPlotArea().getHeight() >= 4.0f;
        EXPECT_EQ (qs::test::countInkedPixels (image) > 0, big) << size.x << " x " << size.y;
    }
}

namespace
{
juce::Image paintOf (StepSequencerBarEditor& editor)
{
    return qs::test::drawInto (editor.getWidth(), editor.getHeight(),
                               [&] (juce::Graphics& g) { editor.paint (g); });
}

float brightnessAt (const juce::Image& image, int x, int y)
{
    // Brightness is weighted by alpha so that a transparent pixel counts as dark whatever colour
    // it stores.
    const auto c = image.getPixelAt (x, y);
    return c.getBrightness() * c.getFloatAlpha();
}
} // namespace

TEST (StepSequencerBarEditor, NoteGuidesMarkTheScaleDegreesAndTheOctavesBrighter)
{
    EditorRig rig;
    rig.editor.setPolarity (0);
    for (int i = 0; i < 8; ++i)
    {
        auto s = rig.editor.getStep (i);
        // Bars at level 0 leave the column at x = 30 free, so that the guides can be read there.
        s.start = 0.0f;
        rig.editor.setStep (i, s);
    }
    // Painted before quantizing is switched on, as the reference without guides.
    const auto plain = paintOf (rig.editor);
    rig.editor.setQuantize (true, 1, 12);
    const auto guided = paintOf (rig.editor);
    // Semitone 7 of 12 lies at 206 - 7/12 * 200 = 89.3, so pixel row 89.
    auto row = [] (int semitone) { return juce::roundToInt (206.0f - (float)semitone / 12.0f * 200.0f); };
    for (int i = 1; i <= 11; ++i)
    {
        // The degrees of the major scale between two octaves; the other semitones must look as
        // they did without guides.
        const bool inScale = i == 2 || i == 4 || i == 5 || i == 7 || i == 9 || i == 11;
        EXPECT_EQ (brightnessAt (guided, 30, row (i)) > brightnessAt (plain, 30, row (i)) + 0.02f, inScale)
            << i;
    }
    // Semitone 12 is the octave, whose guide must stand out from that of the fifth.
    EXPECT_GT (brightnessAt (guided, 30, row (12)), brightnessAt (guided, 30, row (7)) + 0.05f);

    rig.editor.setMode (StepSequencerBarEditor::Pencil);
    const auto pencil = paintOf (rig.editor);
    // Quantizing is still on, so a guide would make row 89 differ from the row three pixels below
    // it.
    EXPECT_EQ (pencil.getPixelAt (30, row (7)), pencil.getPixelAt (30, row (7) + 3))
        << "no guides for the pencil";
}

TEST (StepSequencerBarEditor, PlayheadIsDrawnOnlyForAPositionAndLimitedToThePlot)
{
    EditorRig rig;
    rig.editor.setPolarity (0);
    auto yellowAt = [] (const juce::Image& image, int x)
    {
        const auto c = image.getPixelAt (x, 30);
        // Yellow here means that red and green both exceed blue by more than 40, which leaves room
        // for blending with what lies underneath.
        return c.getRed() > c.getBlue() + 40 && c.getGreen() > c.getBlue() + 40;
    };
    const auto none = paintOf (rig.editor);
    rig.editor.setPlayhead (0.25f);
    const auto quarter = paintOf (rig.editor);
    EXPECT_FALSE (yellowAt (none, 106));
    // A quarter of the way across is x = 6 + 0.25 * 400 = 106.
    EXPECT_TRUE (yellowAt (quarter, 106));
    rig.editor.setPlayhead (1.3f);
    // The line is held at the right edge of the plot, x = 406, while the stored position stays at
    // 1.3, as the last check shows.
    EXPECT_TRUE (yellowAt (paintOf (rig.editor), 406));
    rig.editor.setPlayhead (1.30005f);
    EXPECT_EQ (rig.editor.getPlayhead(), 1.3f) << "a move within 0.0001 is ignored";
}

TEST (StepSequencerBarEditor, LinkedLastNodeIsARingAndLabelsNeedWideSteps)
{
    EditorRig rig;
    rig.editor.setMode (StepSequencerBarEditor::Nodes);
    qs::modulation::CurveNode nodes[qs::modulation::maxCurveNodes];
    nodes[0] = {0.0f, 0.8f, 0.0f};
    nodes[1] = {1.0f, 0.8f, 0.0f};
    // (405, 44) lies inside the last handle, above the flat curve into it.
    rig.editor.setNodes (nodes, 2, false);
    // The last node is centred at (406, 46), so this pixel is one left and two up from it.
    // Unlinked, the handle is filled there; linked, the ring leaves it open.
    EXPECT_TRUE (qs::test::looksLike (paintOf (rig.editor).getPixelAt (405, 44), juce::Colour (0xFF00FFFF)));
    rig.editor.setNodes (nodes, 2, true);
    EXPECT_FALSE (
        qs::test::looksLike (paintOf (rig.editor).getPixelAt (405, 44), juce::Colour (0xFF00FFFF), 60));

    struct Case
    {
        int steps;
        int width;
        bool labels;
    };
    // Labels depend on the step width: 300 pixels over 16 steps is 18.75 each and gets them, over
    // 17 steps 17.6 and doesn't.
    for (const auto& c :
         {Case{8, 407, true}, Case{64, 307, false}, Case{16, 307, true}, Case{17, 307, false}})
    {
        StepSequencerBarEditor editor;
        editor.setSize (c.width, 207);
        editor.setNumSteps (c.steps);
        // The same editor painted without a formatter, so that a difference in the second picture
        // can come only from the labels.
        const auto bare = paintOf (editor);
        editor.setValueFormatter ([] (int, float v) { return juce::String (v, 2); });
        const auto labelled = paintOf (editor);
        EXPECT_EQ (qs::test::countDifferingPixels (bare, labelled) > 0, c.labels) << c.steps << " steps";
    }
}
