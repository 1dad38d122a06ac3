/*
 * Sends an envelope editor mouse presses and drags and checks the settings it writes, the drag
 * target it reports and the pixels it paints. A rig joins one settings object to one editor, so a
 * test can change a setting directly and have the next press or paint use it. Positions are given
 * as column and level and turned into pixels by the geometry that the first test pins down, so a
 * changed margin makes the presses of the later tests miss.
 */
#include "gui/modulation/AdsrEnvelopeEditor.h"
#include "modulation/ModulationMapping.h"
#include "modulation/qsRandomizationManager.h"
#include "support/ImageTools.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using qs::gui::AdsrEnvelopeEditor;
using qs::test::leftButton;
using qs::test::mouseEventAt;

namespace
{
// An editor of 393 x 109: without a look and feel the plot starts at (7, 7), is 384 wide (columns
// of 64) and 100 high, or 88 above a 12-pixel loop bar.
struct EnvelopeRig
{
    explicit EnvelopeRig (int mode = 0)
    {
        settings.keyEnvMode = mode;
        editor.settings = &settings;
        editor.setSize (393, 109);
        editor.onChange = [this] { ++changes; };
    }

    float plotHeight() const { return settings.keyEnvMode == 0 ? 100.0f : 88.0f; }
    // The point at column position c (0..6) and level v.
    juce::Point<float> at (float c, float v) const
    {
        // Level 1 is the top edge and level 0 the bottom, as y grows downwards: in mode 0, column
        // 1.5 and level 0.9 give x = 7 + 96 = 103 and y = 7 + 10 = 17.
        return {7.0f + 64.0f * c, 7.0f + plotHeight() * (1.0f - v)};
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = leftButton)
    {
        editor.mouseDown (mouseEventAt (editor, p, mods));
    }
    void drag (juce::Point<float> p) { editor.mouseDrag (mouseEventAt (editor, p, leftButton, 1, true)); }

    juce::Image paint()
    {
        return qs::test::drawInto (editor.getWidth(), editor.getHeight(),
                                   [this] (juce::Graphics& g) { editor.paint (g); });
    }

    // Declared before the editor and so destroyed after it, which keeps the editor's pointer valid
    // for the editor's whole life.
    qs::modulation::ModulationSettings settings;
    AdsrEnvelopeEditor editor;
    int changes = 0;
};

// The first row from the top at column x where the area colour shows.
int topOfFill (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getGreen() > 60)
            return y;
    return -1;
}
} // namespace

TEST (AdsrEnvelopeEditor, GeometryLeavesRoomForTheLoopBarOnlyWhereItIsUsed)
{
    struct Case
    {
        int mode;
        juce::Rectangle<float> plot, loopBar;
    };
    for (const auto& c : {Case{0, {7, 7, 384, 100}, {}}, Case{1, {7, 7, 384, 88}, {2, 95, 389, 12}},
                          Case{2, {7, 7, 384, 88}, {2, 95, 389, 12}}})
    {
        EnvelopeRig rig (c.mode);
        EXPECT_EQ (rig.editor.plotArea(), c.plot) << c.mode;
        EXPECT_EQ (rig.editor.loopBarArea(), c.loopBar) << c.mode;
        EXPECT_EQ (rig.editor.usesLoopBar(), c.mode != 0);
    }
    EnvelopeRig rig;
    // Column 0 is centred half a column in, at 7 + 32. Index 9 lies past the sixth column and is
    // held to the last one, index 5.
    EXPECT_EQ (rig.editor.columnCentreX (0), 39.0f);
    EXPECT_EQ (rig.editor.columnCentreX (9), 7.0f + 5.5f * 64.0f);
}

TEST (AdsrEnvelopeEditor, PaintsNothingWithoutSettingsOrBelowEightPixels)
{
    struct Case
    {
        int width, height;
        bool withSettings, inked;
    };
    // The plot is 9 pixels smaller than the editor both ways, so 16 leaves 7 and paints nothing,
    // while 17 leaves 8 and paints.
    for (const auto& c : {Case{393, 109, false, false}, Case{16, 109, true, false},
                          Case{393, 16, true, false}, Case{17, 17, true, true}})
    {
        EnvelopeRig rig;
        if (!c.withSettings)
            rig.editor.settings = nullptr;
        rig.editor.setSize (c.width, c.height);
        EXPECT_EQ (qs::test::countInkedPixels (rig.paint()) > 0, c.inked) << c.width << " x " << c.height;
    }
}

TEST (AdsrEnvelopeEditor, DahdsrPressBendsOnlyTheSlopesAndTheGestureKeepsItsSegment)
{
    struct Case
    {
        float column; // press position in columns
        float level;
        int target;
        float bend;
    };
    const Case cases[] = {
        {0.5f, 0.9f, 0, 0.0f},   {2.5f, 0.9f, 0, 0.0f},
        {4.5f, 0.9f, 0, 0.0f},   {1.5f, 0.9f, 1, -0.8f}, // pulled above the rising line: rises early
        {3.5f, 0.5f, 2, -0.7f},                          // from 1 to the sustain 0.7, below the line
        {5.5f, 0.9f, 3, 1.0f},                           // limited
        {1.01f, 0.5f, 1, -0.9f},                         // t limited to 5 %
    };
    for (const auto& c : cases)
    {
        EnvelopeRig rig;
        rig.press (rig.at (c.column, c.level));
        EXPECT_EQ (rig.editor.getDragTarget(), c.target) << c.column;
        const float bends[] = {rig.settings.keyEnvAttackCurve, rig.settings.keyEnvDecayCurve,
                               rig.settings.keyEnvReleaseCurve};
        // Targets 1 to 3 follow the order of the array, so entry i belongs to target i + 1; the
        // bends that were not hit must stay at 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR (bends[i], i + 1 == c.target ? c.bend : 0.0f, 1e-4f) << c.column << " bend " << i;
        EXPECT_EQ (rig.changes, c.target != 0 ? 1 : 0);
    }

    EnvelopeRig rig;
    rig.press (rig.at (1.5f, 0.5f));
    rig.drag (rig.at (4.5f, 0.5f)); // far into the decay column: still the attack, at 95 %
    // At t = 0.95 the straight attack line is at 0.95 too; level 0.5 is 0.45 below it, which
    // doubles to +0.9.
    EXPECT_NEAR (rig.settings.keyEnvAttackCurve, 0.9f, 1e-4f);
    EXPECT_EQ (rig.settings.keyEnvDecayCurve, 0.0f);
}

TEST (AdsrEnvelopeEditor, DahdsrPictureFollowsTheBendsAndTheSustainButNotTheTimes)
{
    for (const float bend : {0.0f, 0.5f, -0.5f})
    {
        EnvelopeRig rig;
        rig.settings.keyEnvAttackCurve = bend;
        const auto image = rig.paint();
        const float level = qs::modulation::shapeCurve (0.5f, bend);
        // x = 7 + 96 is the middle of the attack column, and 107 is the bottom edge of the plot,
        // so a level of 0.5 puts the top of the fill near y = 57.
        EXPECT_NEAR (topOfFill (image, 7 + 96), 107.0f - 100.0f * level, 3.5f) << bend; // a steep stroke
        EXPECT_NEAR (topOfFill (image, 7 + 64 * 4 + 32), 107.0f - 70.0f, 2.0f) << "sustain level";
    }
    EnvelopeRig rig;
    const auto before = rig.paint();
    rig.settings.keyEnvAttackMs = 3000.0f;
    rig.settings.keyEnvReleaseMs = 1.0f;
    EXPECT_EQ (qs::test::countDifferingPixels (before, rig.paint()), 0);
}

TEST (AdsrEnvelopeEditor, PixelStrokeFillsEveryValueOnTheWayAndIsDrawnAsFilled)
{
    EnvelopeRig rig (1);
    for (auto& v : rig.settings.keyEnvPixel)
        v = 0.0f;
    // Spreads the 128 entries over the whole plot: entry 0 is on the left edge, entry 127 on the
    // right one.
    auto onIndex = [&] (int i, float v) { return rig.at ((float)i / 127.0f * 6.0f, v); };
    rig.press (onIndex (10, 0.2f));
    rig.drag (onIndex (40, 0.8f));
    // The drag jumps from entry 10 to entry 40 in one event, and the entries between must land on
    // the straight line: 0.6 over 30 steps is 0.02 a step, so entry 25 gets 0.5.
    for (int i = 10; i <= 40; ++i)
        EXPECT_NEAR (rig.settings.keyEnvPixel[i], 0.2f + 0.02f * (float)(i - 10), 1e-3f) << i;
    EXPECT_EQ (rig.settings.keyEnvPixel[41], 0.0f);
    EXPECT_EQ (rig.settings.keyEnvPixel[9], 0.0f);
    EXPECT_EQ (rig.changes, 2);

    const auto image = rig.paint();
    const int x = juce::roundToInt (onIndex (25, 0.0f).x);
    EXPECT_NEAR (topOfFill (image, x), 95.0f - 88.0f * 0.5f, 2.0f);
    // The plot ends at 7 + 88 = 95, so a zero level may colour just the rows next to that edge. A
    // result of -1, no coloured pixel at all, would fail here as well.
    EXPECT_GE (topOfFill (image, juce::roundToInt (onIndex (80, 0.0f).x)), 93) << "nothing over a zero level";
}

TEST (AdsrEnvelopeEditor, MsegNodesAreSharedWhenConnectedAndSeparateOtherwise)
{
    EnvelopeRig connected (2);
    connected.press (connected.at (3.0f, 0.5f));
    EXPECT_EQ (connected.editor.getDragTarget(), AdsrEnvelopeEditor::msegLevel);
    connected.drag (connected.at (3.0f, 0.9f));
    EXPECT_NEAR (connected.settings.keyEnvMsegLevel[3], 0.9f, 1e-4f) << "end of segment 2 and start of 3";

    EnvelopeRig separate (2);
    separate.settings.keyEnvMsegConnected = false;
    // The end of segment 2 and the start of segment 3 both sit at level 0.5, so the press hits
    // them equally. The drag moves the one that was taken and must leave the other at exactly 0.5.
    separate.press (separate.at (3.0f, 0.5f));
    EXPECT_EQ (separate.editor.getDragTarget(), AdsrEnvelopeEditor::msegEndLevel) << "the earlier candidate";
    EXPECT_EQ (separate.editor.getDragIndex(), 2);
    separate.drag (separate.at (3.0f, 0.9f));
    EXPECT_NEAR (separate.settings.keyEnvMsegEndLevel[2], 0.9f, 1e-4f);
    EXPECT_EQ (separate.settings.keyEnvMsegLevel[3], 0.5f);

    // Off the nodes: the segment under the mouse bends.
    EnvelopeRig bend (2);
    // Segment 2 now rises from 0 to 1. At its middle the line is at 0.5 and the press at 0.9,
    // which gives -0.8 as for the attack.
    bend.settings.keyEnvMsegLevel[2] = 0.0f;
    bend.settings.keyEnvMsegLevel[3] = 1.0f;
    bend.press (bend.at (2.5f, 0.9f));
    EXPECT_EQ (bend.editor.getDragTarget(), AdsrEnvelopeEditor::msegBend);
    EXPECT_EQ (bend.editor.getDragIndex(), 2);
    EXPECT_NEAR (bend.settings.keyEnvMsegCurve[2], -0.8f, 1e-4f);
}

TEST (AdsrEnvelopeEditor, LoopArrowsCannotCrossAndABetweenPressTakesTheStart)
{
    struct Case
    {
        float press; // fraction of the plot
        float to;
        int target;
        float start, end;
    };
    // The loop runs from 0.25 to 0.75. An arrow dragged past the other stops on it, so a start
    // pulled to 0.9 ends at 0.75. A press at 0.5 is equally far from both and takes the start;
    // 0.875 is nearer to the end.
    const Case cases[] = {
        {0.25f, 0.9f, AdsrEnvelopeEditor::loopStart, 0.75f, 0.75f},
        {0.75f, 0.1f, AdsrEnvelopeEditor::loopEnd, 0.25f, 0.25f},
        {0.5f, 0.375f, AdsrEnvelopeEditor::loopStart, 0.375f, 0.75f},
        {0.875f, 0.8125f, AdsrEnvelopeEditor::loopEnd, 0.25f, 0.8125f},
    };
    for (const int mode : {1, 2})
        for (const auto& c : cases)
        {
            EnvelopeRig rig (mode);
            rig.settings.keyEnvLoopEnabled = true;
            rig.settings.keyEnvLoopStart = 0.25f;
            rig.settings.keyEnvLoopEnd = 0.75f;
            // y = 101 is the middle of the loop bar, 95 + 6, and lies below the plot, clear of the
            // curve and nodes.
            rig.press ({7.0f + 384.0f * c.press, 101.0f});
            EXPECT_EQ (rig.editor.getDragTarget(), c.target) << c.press;
            rig.drag ({7.0f + 384.0f * c.to, 101.0f});
            EXPECT_NEAR (rig.settings.keyEnvLoopStart, c.start, 1e-4f) << c.press;
            EXPECT_NEAR (rig.settings.keyEnvLoopEnd, c.end, 1e-4f) << c.press;
        }

    // Arrows are drawn in the loop bar only while the loop is on.
    EnvelopeRig rig (2);
    rig.settings.keyEnvLoopStart = 0.25f;
    const juce::Point<int> arrow (7 + 96, 104);
    EXPECT_FALSE (qs::test::looksLike (rig.paint().getPixelAt (arrow.x, arrow.y), juce::Colour (0xFF00FFFF)));
    rig.settings.keyEnvLoopEnabled = true;
    EXPECT_TRUE (qs::test::looksLike (rig.paint().getPixelAt (arrow.x, arrow.y), juce::Colour (0xFF00FFFF)));
}

TEST (AdsrEnvelopeEditor, RightClickTogglesTheShapeFlagAndAltRightClickRandomises)
{
    qsRandomizationManager manager;
    EnvelopeRig rig;
    rig.editor.setRandomization (&manager);
    rig.editor.randomiseId = "MOD_KEYENV_SHAPE";
    int randomised = 0;
    rig.editor.onAltRightClick = [&] (const juce::MouseEvent&) { ++randomised; };

    rig.press (rig.at (1.5f, 0.9f), qs::test::rightButton);
    EXPECT_FALSE (manager.isRandomizable ("MOD_KEYENV_SHAPE"));
    EXPECT_FALSE (rig.editor.isShapeRandomizable());
    EXPECT_EQ (rig.settings.keyEnvAttackCurve, 0.0f);
    EXPECT_EQ (rig.editor.getDragTarget(), 0);
    // This event carries the left button, so it is the missing target from the right press that
    // must keep the attack from bending.
    rig.drag (rig.at (1.5f, 0.1f));
    EXPECT_EQ (rig.changes, 0) << "a right press starts no gesture";

    // With Alt held the press goes to the callback and skips the toggle; a second toggle would
    // have turned the flag back on.
    rig.press (rig.at (1.5f, 0.9f), qs::test::with (qs::test::rightButton, juce::ModifierKeys::altModifier));
    EXPECT_EQ (randomised, 1);
    EXPECT_FALSE (manager.isRandomizable ("MOD_KEYENV_SHAPE"));
}
