// The waveshaper curve editor driven with the mouse, its preset box and its smooth button.
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/WaveshaperCurve.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/tone/WaveshaperCurveEditor.h"
#include "modulation/qsRandomizationManager.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <vector>

namespace
{
using qs::dsp::WaveshaperCurve;
using qs::gui::CurvePlot;
using qs::gui::WaveshaperCurveEditor;
using qs::test::leftButton;
using qs::test::mouseEventAt;

// An editor the saturator panel's size (210 x 90 at scale 1) bound to a curve, jobs logged.
struct CurveRig
{
    explicit CurveRig (float scale = 1.0f)
    {
        // The scale goes in before setSize, because setSize lays the editor out at once and the
        // layout depends on the scale.
        laf.uiScale = scale;
        editor.setSize ((int)(210 * scale), (int)(90 * scale));
        editor.setCurve (&curve);
        // The lambda stores jobs through this, so a rig must stay where it was built. Collecting
        // the jobs lets a test look at the curve between a click and its effect.
        editor.jobRunner = [this] (std::function<void()> job) { jobs.push_back (std::move (job)); };
    }

    void runJobs()
    {
        // The list is moved out before the loop, so a job that queues another cannot disturb the
        // iteration; the new job waits for the next runJobs.
        auto pending = std::move (jobs);
        jobs.clear();
        for (auto& job : pending)
            job();
    }

    juce::String shownPreset() const { return editor.presetBox.getText(); }
    float point (int i) const { return curve.getPoints()[(size_t)i]; }

    // Members are destroyed in reverse order, so the editor goes before the curve and the
    // look-and-feel it points to. Keep both declared above it.
    qsCustomLookAndFeel laf;
    WaveshaperCurve curve;
    WaveshaperCurveEditor editor{&laf};
    std::vector<std::function<void()>> jobs;
};

void press (WaveshaperCurveEditor& editor, juce::Point<float> at)
{
    editor.mouseDown (mouseEventAt (editor, at, leftButton));
}

void drag (WaveshaperCurveEditor& editor, juce::Point<float> to)
{
    editor.mouseDrag (mouseEventAt (editor, to, leftButton, 1, true));
}

void release (WaveshaperCurveEditor& editor, juce::Point<float> at)
{
    editor.mouseUp (mouseEventAt (editor, at, leftButton, 1, true));
}
} // namespace

TEST (WaveshaperCurveEditor, LayoutFollowsTheDesignNumbersAtBothScales)
{
    struct Row
    {
        float scale;
        int width, height;
        juce::Rectangle<int> plot, preset, smooth;
    };
    // The margin of 2 and the gap of 9 after the plot stay in pixels at either scale, while the
    // row heights double: the preset box starts at 2 + 86 + 9 = 97, or at 2 + 176 + 9 = 187.
    // Widths end 2 pixels before the right edge, as in 210 - 2 - 97 = 111, and stop at zero where
    // that would be negative.
    const Row rows[] = {
        {1.0f, 210, 90, {2, 2, 86, 86}, {97, 2, 111, 22}, {101, 28, 107, 18}},
        {2.0f, 420, 180, {2, 2, 176, 176}, {187, 2, 231, 44}, {195, 54, 223, 36}},
        // Narrower than it is high: no column.
        {1.0f, 90, 90, {2, 2, 86, 86}, {97, 2, 0, 22}, {101, 28, 0, 18}},
        // Too low for a plot: every height shrinks to nothing.
        {1.0f, 210, 4, {2, 2, 0, 0}, {11, 2, 197, 0}, {15, 2, 193, 0}},
    };
    for (const auto& r : rows)
    {
        const auto b = qs::gui::waveshaperCurveEditorLayout (r.scale, r.width, r.height);
        EXPECT_EQ (b["plot"], r.plot) << r.scale << " " << r.width << "x" << r.height;
        EXPECT_EQ (b["preset"], r.preset) << r.scale << " " << r.width << "x" << r.height;
        EXPECT_EQ (b["smooth"], r.smooth) << r.scale << " " << r.width << "x" << r.height;
    }
}

TEST (WaveshaperCurveEditor, ClicksReachTheirPointsAndOnlyADragReachesTheLast)
{
    CurveRig rig;
    const auto& plot = rig.editor.getPlot();
    // The point indices below hold for a plot 86 pixels wide, so another width ends the test here.
    ASSERT_EQ (plot.width, 86);

    // First pixel column: p[0]; last column: p[trunc(1024 - 1024 / 86)] = p[1012].
    press (rig.editor, {(float)plot.x, (float)plot.y});
    release (rig.editor, {(float)plot.x, (float)plot.y});
    EXPECT_FLOAT_EQ (rig.point (0), 1.0f);
    const auto lastColumn = (float)(plot.x + plot.width - 1);
    press (rig.editor, {lastColumn, (float)(plot.y + plot.height - 1)});
    // One pixel row is 2 / 86, about 0.023, so the bottom row gives roughly -0.977 and not exactly
    // -1; the tolerance covers that one row.
    EXPECT_NEAR (rig.point (1012), -1.0f, 0.03f);
    EXPECT_NE (rig.point (1024), rig.point (1012));

    // Past the right and bottom edges the drag keeps drawing, clamped.
    drag (rig.editor, {lastColumn + 40.0f, (float)(plot.y + plot.height + 40)});
    release (rig.editor, {lastColumn + 40.0f, (float)(plot.y + plot.height + 40)});
    // The press at the last column was still held when the drag began. Clamping to the plot's edge
    // gives exactly -1 at the last point, which the press alone had left untouched.
    EXPECT_FLOAT_EQ (rig.point (1024), -1.0f);

    // Outside the plot a press starts nothing.
    const auto before = rig.curve.getPoints();
    press (rig.editor, {(float)(plot.x + plot.width + 3), 10.0f});
    EXPECT_FALSE (rig.editor.isDrawing());
    // This position lies inside the plot, yet nothing is drawn, since drawing depends on where the
    // press began and not on where the drag goes.
    drag (rig.editor, {10.0f, 10.0f});
    EXPECT_EQ (rig.curve.getPoints(), before);
}

TEST (WaveshaperCurveEditor, AFastStrokeLeavesNoGapsInEitherDirection)
{
    // Two rigs start from the same curve, so the strokes can be compared point by point without
    // one drawing over the other.
    CurveRig forward, backward;
    const auto& plot = forward.editor.getPlot();
    const juce::Point<float> left{(float)plot.x + 10.0f, (float)plot.y + 20.0f};
    const juce::Point<float> right{(float)plot.x + 70.0f, (float)plot.y + 60.0f};

    press (forward.editor, left);
    // A single drag event jumps 60 of 86 pixels, roughly 714 of the curve's 1024 steps, so the
    // points between have to be filled in by the editor.
    drag (forward.editor, right);
    release (forward.editor, right);
    press (backward.editor, right);
    drag (backward.editor, left);
    release (backward.editor, left);

    const int lo = CurvePlot::dragIndex (plot.xToValue (left.x)),
              hi = CurvePlot::dragIndex (plot.xToValue (right.x));
    const float yLo = plot.yToValue (left.y), yHi = plot.yToValue (right.y);
    for (int i = lo; i <= hi; ++i)
    {
        // The expected value runs in a straight line from yLo at lo to yHi at hi. Both strokes
        // must match it, whichever end was pressed first.
        const float expected = yLo + (float)(i - lo) / (float)(hi - lo) * (yHi - yLo);
        EXPECT_NEAR (forward.point (i), expected, 1e-5f) << i;
        EXPECT_NEAR (backward.point (i), expected, 1e-5f) << i;
    }
}

TEST (WaveshaperCurveEditor, AStrokeShowsCustomOnceReleased)
{
    CurveRig rig;
    ASSERT_EQ (rig.shownPreset(), "Soft Clip");
    const juce::Point<float> at{40.0f, 30.0f};
    press (rig.editor, at);
    // The curve turns custom on the press, while the box keeps its old text until the release.
    EXPECT_EQ (rig.curve.presetType, WaveshaperCurve::customPreset);
    EXPECT_EQ (rig.shownPreset(), "Soft Clip");
    int edits = 0;
    // The counter is attached after the press, so it counts what the release reports.
    rig.editor.onCurveEdited = [&] { ++edits; };
    release (rig.editor, at);
    EXPECT_EQ (rig.shownPreset(), "Custom");
    EXPECT_EQ (edits, 1);
    EXPECT_TRUE (rig.jobs.empty()) << "strokes publish through the curve, not as jobs";
}

TEST (WaveshaperCurveEditor, SmoothingPassesFollowWhereTheButtonIsClicked)
{
    // The scale is not linear: the middle gives 625 passes, about a sixteenth of the 9999 at the
    // right end. Positions outside 0 to 1 count as the nearer end.
    const std::pair<float, int> rows[] = {{0.0f, 1}, {0.5f, 625}, {1.0f, 9999}, {-1.0f, 1}, {2.0f, 9999}};
    for (const auto& [v, passes] : rows)
        EXPECT_EQ (qs::gui::smoothingPassesAt (v), passes) << v;

    // The button's job smooths the curve as many passes and the box shows "Custom".
    CurveRig rig;
    rig.editor.presetBox.setSelectedId (3, juce::sendNotificationSync); // "Hard Clip"
    // The preset job has to run first: it puts the curve on the reference's starting shape and
    // empties the list for the count below.
    rig.runJobs();
    WaveshaperCurve reference;
    // Box ids start at 1 and curve presets at 0, so id 3 above is preset 2 here.
    reference.setPreset (2);
    reference.smooth (625);
    rig.editor.smoothClicked (0.5f);
    ASSERT_EQ (rig.jobs.size(), 1u);
    EXPECT_EQ (rig.shownPreset(), "Hard Clip") << "nothing changes before the job runs";
    rig.runJobs();
    EXPECT_EQ (rig.curve.getPoints(), reference.getPoints());
    EXPECT_EQ (rig.shownPreset(), "Custom");
}

TEST (WaveshaperCurveEditor, PresetsRunAsJobsAndLinearLiesOnTheDiagonal)
{
    CurveRig rig;
    rig.editor.presetBox.setSelectedId (1, juce::sendNotificationSync); // "Linear"
    ASSERT_EQ (rig.jobs.size(), 1u);
    // Still Soft Clip, preset 1: choosing an item queues the change, and the curve follows when
    // the job runs.
    EXPECT_EQ (rig.curve.presetType, 1);
    rig.runJobs();
    EXPECT_EQ (rig.curve.presetType, 0);
    for (int i = 0; i < WaveshaperCurve::numPoints; i += 64)
        EXPECT_NEAR (rig.point (i), WaveshaperCurve::inputOf (i), 1e-6f);

    // The drawn curve lies on the grid's diagonal: the pixels along it are the curve's colour.
    rig.editor.setSize (210, 90);
    const auto image = qs::test::renderComponent (rig.editor);
    const auto& plot = rig.editor.getPlot();
    int onLine = 0;
    // The loop takes 12 samples, i = 8 to 74, each as far from the left edge as from the bottom.
    // Ten must match, which leaves room for two blended pixels.
    for (int i = 8; i < plot.width - 8; i += 6)
    {
        const auto c = image.getPixelAt (plot.x + i, plot.y + plot.height - i);
        onLine += std::abs ((int)c.getBlue() - (int)rig.laf.graphLineColour.getBlue()) < 40 ? 1 : 0;
    }
    EXPECT_GE (onLine, 10);

    // Bound as the saturator panel binds it, a double-click on the box picks "Soft Clip", applied
    // through a job as well.
    qsRandomizationManager manager;
    rig.editor.setRandomizationManager (&manager, "wsPreset", {"global", "saturator", "tone"}, 2);
    rig.editor.presetBox.mouseDoubleClick (mouseEventAt (rig.editor.presetBox, {5.0f, 5.0f}, leftButton, 2));
    EXPECT_EQ (rig.shownPreset(), "Soft Clip");
    ASSERT_EQ (rig.jobs.size(), 1u);
    rig.runJobs();
    EXPECT_EQ (rig.curve.presetType, 1);
}

TEST (WaveshaperCurveEditor, ARestoredCurveShowsItsPresetAfterThePostedRefresh)
{
    CurveRig rig;
    WaveshaperCurve stored;
    stored.setPreset (5);
    rig.curve.setFromString (stored.toString());
    // Restoring changes the curve at once, but the box waits for the message loop.
    EXPECT_EQ (rig.shownPreset(), "Soft Clip");
    qs::test::pumpMessagesUntil ([&] { return rig.shownPreset() == "Foldback"; });
    EXPECT_EQ (rig.shownPreset(), "Foldback");
}

TEST (WaveshaperCurveEditor, UnboundOrGoneItLeavesTheCurveToItsJobs)
{
    qsCustomLookAndFeel laf;
    WaveshaperCurve curve;
    const auto before = curve.getPoints();
    {
        WaveshaperCurveEditor unbound (&laf);
        unbound.setSize (210, 90);
        press (unbound, {40.0f, 40.0f});
        EXPECT_FALSE (unbound.isDrawing());
        // No curve and no job runner are set, so both controls must cope with having neither.
        unbound.presetBox.setSelectedId (1, juce::sendNotificationSync);
        unbound.smoothClicked (1.0f);
        EXPECT_GT (qs::test::countInkedPixels (qs::test::renderComponent (unbound)), 0)
            << "the grid still shows";
    }
    EXPECT_EQ (curve.getPoints(), before);

    // A job that outlives its editor still changes the curve, and the curve's callback is harmless.
    std::function<void()> job;
    {
        WaveshaperCurveEditor editor (&laf);
        editor.setSize (210, 90);
        editor.setCurve (&curve);
        // The job moves into a variable outside this block, so it is still there once the editor
        // is destroyed.
        editor.jobRunner = [&] (std::function<void()> j) { job = std::move (j); };
        editor.presetBox.setSelectedId (1, juce::sendNotificationSync);
    }
    ASSERT_TRUE (job);
    // The editor is gone by now, so the job may rely on the curve but not on the editor.
    job();
    EXPECT_EQ (curve.presetType, 0);
    curve.onChange();
    // Pumping gives a refresh posted by the callback time to arrive after the editor's end.
    qs::test::pumpMessagesFor (20);
}
