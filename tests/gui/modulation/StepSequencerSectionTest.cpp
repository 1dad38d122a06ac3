// The step-sequencer section of the modulator window, used as a user would: knobs turned, items
// picked, switches and buttons pressed; then the stored setup, the editor and what the processor
// plays are read. Also Alt + right-click on the pattern editors.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/qsModulatorModal.h"
#include "modulation/qsRandomizationManager.h"
#include "processor/ProcessorTestRig.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MouseEvents.h"
#include "support/SignalTools.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace
{
using qs::gui::qsModulatorModal;
using qs::gui::StepSequencerSection;
using qs::modulation::ModulationSettings;
using qs::test::leftButton;
using qs::test::mouseEventAt;
using qs::test::rightButton;

// The default target of the tests. It is measured in dB, so note snapping is not on offer for it;
// the snapping test looks up a parameter in Hz instead.
constexpr const char* gainId = "outputGain";

// One processor, one look and feel and one modulator window on a chosen parameter. The window
// holds pointers into the other two, so it is declared last and destroyed first.
struct SectionRig
{
    explicit SectionRig (const juce::String& id = gainId, float scale = 1.0f) : parameterId (id)
    {
        // The scale and fonts have to be in place before open() builds the window, because the
        // layout test reads the bounds without any later resize.
        laf.uiScale = scale;
        laf.invalidateFonts();
        // Starts from an empty history, so that the undo checks see nothing but what the test
        // itself did.
        rig->undoManager.clearUndoHistory();
        open();
    }

    // Replaces the window and keeps the processor, so stored settings survive. The old window is
    // deleted here, which leaves any reference taken earlier from section() or window dangling;
    // fetch them again after each open() or openOn().
    void open()
    {
        window = std::make_unique<qsModulatorModal> (&laf);
        window->attachToParameter (parameterId, "Output", &manager(), &rig->randomizationManager,
                                   &rig->parameters);
    }

    // Stores a setup as if it came from elsewhere, then opens a fresh window on it.
    void openOn (const std::function<void (ModulationSettings&)>& change)
    {
        // Works on a copy that goes straight to the manager and not through a control, so the
        // setup arrives without opening an edit group in the window.
        auto s = stored();
        change (s);
        manager().setSettings (parameterId, s);
        open();
    }

    // Drives the window's timer by hand, so a test decides exactly how many ticks pass and needs
    // no running message loop.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            window->timerCallback();
    }

    qs::modulation::qsModulationManager& manager() { return rig->modulationManager; }
    ModulationSettings stored() { return manager().getSettings (parameterId); }
    StepSequencerSection& section() { return window->stepSection; }

    juce::String parameterId;
    qs::test::ProcessorRig rig;
    qsCustomLookAndFeel laf;
    std::unique_ptr<qsModulatorModal> window;
};

// Finds a target for which notes make sense by its unit label. Returns an empty string when there
// is none, so the caller has to check before using it.
juce::String firstHertzParameter (qs::test::ProcessorRig& rig)
{
    for (auto* p : rig->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->getLabel() == "Hz")
            return ranged->paramID;
    return {};
}

// Turns plot fractions into pixels. u runs from the left and v from the bottom up, while screen y
// grows downwards: on a plot 100 high, v = 0.75 lies 75 above the bottom edge.
juce::Point<float> onPlot (juce::Rectangle<float> plot, float u, float v)
{
    return {plot.getX() + u * plot.getWidth(), plot.getBottom() - v * plot.getHeight()};
}

// Bounds relative to a frame's corner. This is plain subtraction, so both must be measured in the
// same parent: with the frame at (5, 321), a box at (13, 353) comes out at (8, 32).
juce::Rectangle<int> inFrame (const juce::Component& c, const juce::Component& frame)
{
    return c.getBounds().translated (-frame.getX(), -frame.getY());
}

// Takes the item's id, which starts at 1, not its index. The notification is synchronous, so the
// stored setup can be read as soon as this returns.
void pick (juce::ComboBox& box, int id)
{
    box.setSelectedId (id, juce::sendNotificationSync);
}

// Sets the wanted state and does not flip it. JUCE sends nothing when the button already has that
// state, so a test must ask for a real change.
void press (juce::Button& button, bool state)
{
    button.setToggleState (state, juce::sendNotificationSync);
}
} // namespace

// Rectangles are written once for scale 1 and multiplied: the mode box at (8, 32, 75, 22) must be
// at (16, 64, 150, 44) at scale 2.
TEST (StepSequencerSection, ControlsSitWhereTheLayoutPutsThemAtScalesOneAndTwo)
{
    for (const float scale : {1.0f, 2.0f})
    {
        SectionRig w (gainId, scale);
        w.window->setKeySectionsShown (true); // a prepared processor hides them
        auto& s = w.section();
        // A reference, not a copy, so that it still gives the current bounds after the arrangement
        // changes further down.
        const auto& frame = w.window->frames[2];
        // Whole scales only: the cast would cut 1.5 down to 1 and the expected rectangles would be
        // wrong.
        const int k = (int)scale;
        struct Row
        {
            const char* name;
            const juce::Component& control;
            juce::Rectangle<int> atScaleOne;
        };
        // Grid and link, brush and snap, and rate and note value share a rectangle, since the edit
        // mode or the sync switch shows one of each pair at most. Bounds are compared whether or
        // not a control is visible.
        const Row rows[] = {
            {"mode", s.modeBox, {8, 32, 75, 22}},
            {"polarity", s.polarityBox, {88, 32, 75, 22}},
            {"direction", s.directionBox, {168, 32, 100, 22}},
            {"shift earlier", s.earlierButton, {273, 32, 22, 22}},
            {"shift later", s.laterButton, {297, 32, 22, 22}},
            {"pencil grid", s.gridBox, {334, 32, 75, 22}},
            {"node link", s.linkButton, {334, 32, 75, 22}},
            {"pencil brush", s.brushBox, {414, 32, 75, 22}},
            {"node snap", s.snapButton, {414, 32, 75, 22}},
            {"smooth button", s.smoothButton, {494, 32, 75, 22}},
            {"retrigger", w.window->stepRetriggerButton, {819, 32, 64, 22}},
            {"note", s.noteButton, {888, 32, 64, 22}},
            {"amount", s.amountSlider, {8, 62, 60, 60}},
            {"rate", s.rateSlider, {73, 62, 60, 60}},
            {"note value", s.noteValueSlider, {73, 62, 60, 60}},
            {"tempo sync", s.syncButton, {125, 92, 20, 20}},
            {"length", s.lengthSlider, {8, 127, 60, 60}},
            {"smooth", s.smoothSlider, {73, 127, 60, 60}},
            {"editor", w.window->stepEditor, {155, 62, 739, 125}},
            {"combine", s.combineBox, {904, 165, 48, 22}},
        };
        EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (5, 321, 960, 203) * k);
        for (const auto& row : rows)
            EXPECT_EQ (inFrame (row.control, frame), row.atScaleOne * k) << row.name << " at scale " << scale;
        // The switch's row rounds a third of the inner margin down: 5 at scale 1, 11 at scale 2.
        const int switchY = scale == 1.0f ? 5 : 11;
        EXPECT_EQ (inFrame (s.enableButton, frame), juce::Rectangle<int> (4 * k, switchY, 22 * k, 22 * k));
        EXPECT_EQ (inFrame (s.strip, frame).getTopLeft(), juce::Point<int> (31 * k, switchY));
        // The strip is as wide as its content asks for, so it is compared with its own preferred
        // width and not with a fixed number.
        EXPECT_EQ (s.strip.getWidth(), s.strip.getPreferredWidth());

        // The narrower arrangement moves what hangs on the right edge.
        w.window->setKeySectionsShown (false);
        // Controls hung on the right edge move left by 50 units: 888 becomes 838, 819 becomes 769
        // and 904 becomes 854. The mode box hangs on the left and must not move.
        EXPECT_EQ (inFrame (s.noteButton, frame).getX(), 838 * k) << scale;
        EXPECT_EQ (inFrame (w.window->stepRetriggerButton, frame).getX(), 769 * k) << scale;
        EXPECT_EQ (inFrame (s.combineBox, frame).getX(), 854 * k) << scale;
        EXPECT_EQ (inFrame (s.modeBox, frame), juce::Rectangle<int> (8, 32, 75, 22) * k) << scale;
    }
}

// The cases run in order on one window and build on each other: choosing Nodes is expected to hide
// what choosing Pencil showed. Keep that in mind when moving or inserting one.
TEST (StepSequencerSection, EachControlWritesItsFieldIntoTheStoredSetup)
{
    SectionRig w;
    // Taken before the first change, as the state that one undo must restore at the end.
    const auto initial = w.stored();
    auto& s = w.section();
    auto& editor = w.window->stepEditor;
    // act works a control and check reads the setup stored afterwards. The lambdas hold references
    // into the window, so no case may reopen it.
    struct Case
    {
        const char* name;
        std::function<void()> act;
        std::function<void (const ModulationSettings&)> check;
    };
    const Case cases[] = {
        {"enable", [&] { press (s.enableButton, true); },
         [] (const auto& m) { EXPECT_TRUE (m.stepEnabled); }},
        {"mode Pencil", [&] { pick (s.modeBox, 3); },
         [&] (const auto& m)
         {
             // Item ids start at 1 and stored modes at 0, so id 3 is stored as 2. The editor must
             // follow in the same call, along with the controls that belong to the mode.
             EXPECT_EQ (m.stepMode, 2);
             EXPECT_EQ (editor.getMode(), 2);
             EXPECT_TRUE (s.gridBox.isVisible() && s.brushBox.isVisible() && s.smoothButton.isVisible());
             EXPECT_FALSE (s.linkButton.isVisible() || s.snapButton.isVisible());
         }},
        {"pencil grid 16", [&] { pick (s.gridBox, 6); },
         [&] (const auto& m)
         {
             // The grid is stored as the number of divisions itself, not as a place in the list:
             // the sixth item stores 16, and Off stores 1.
             EXPECT_EQ (m.pencilGridX, 16);
             EXPECT_EQ (editor.getPencilGrid(), 16);
         }},
        {"pencil grid Off", [&] { pick (s.gridBox, 1); },
         [] (const auto& m) { EXPECT_EQ (m.pencilGridX, 1); }},
        {"brush Up", [&] { pick (s.brushBox, 4); },
         [&] (const auto& m)
         {
             EXPECT_EQ (m.pencilBrush, 3);
             EXPECT_EQ (editor.getBrush(), 3);
         }},
        {"mode Nodes", [&] { pick (s.modeBox, 4); },
         [&] (const auto& m)
         {
             EXPECT_EQ (m.stepMode, 3);
             EXPECT_TRUE (s.linkButton.isVisible() && s.snapButton.isVisible());
             EXPECT_FALSE (s.gridBox.isVisible() || s.brushBox.isVisible() || s.smoothButton.isVisible());
         }},
        {"node snap", [&] { press (s.snapButton, true); },
         [] (const auto& m) { EXPECT_TRUE (m.stepNodesSnap); }},
        {"node link off", [&] { press (s.linkButton, false); },
         [&] (const auto& m)
         {
             EXPECT_FALSE (m.stepNodesLinked);
             EXPECT_FALSE (editor.getLinkEnds());
         }},
        {"direction Brownian", [&] { pick (s.directionBox, 5); },
         [&] (const auto& m)
         {
             EXPECT_EQ (m.stepDirection, 4);
             EXPECT_FALSE (w.window->stepRetriggerButton.isEnabled()) << "a random walk cannot restart";
         }},
        {"length 12", [&] { s.lengthSlider.setValue (12.0, juce::sendNotificationSync); },
         [&] (const auto& m)
         {
             EXPECT_EQ (m.stepLength, 12);
             EXPECT_EQ (editor.getNumSteps(), 12);
         }},
        {"rate", [&] { s.rateSlider.setValue (0.3, juce::sendNotificationSync); },
         [] (const auto& m) { EXPECT_NEAR (m.stepRate, 0.3f, 1e-6f); }},
        {"tempo sync", [&] { press (s.syncButton, true); },
         [&] (const auto& m)
         {
             EXPECT_TRUE (m.stepTempoSync);
             EXPECT_FALSE (s.rateSlider.isVisible());
             EXPECT_TRUE (s.noteValueSlider.isVisible());
             // The two knobs swap places, but the note value knob answers to the rate's id, so
             // whatever is looked up by that id does not depend on the sync switch.
             EXPECT_EQ (s.noteValueSlider.getParameterId(), "MOD_STEP_RATE");
         }},
        {"note value", [&] { s.noteValueSlider.setValue (10.0, juce::sendNotificationSync); },
         [&] (const auto& m)
         {
             // What is stored is an index into the list of note values; index 10 reads 1/8, and
             // the next test finds 1/2 at index 4.
             EXPECT_EQ (m.stepNoteValueIndex, 10);
             EXPECT_EQ (s.noteValueSlider.getTextFromValue (10.0), "1/8");
         }},
        {"smooth", [&] { s.smoothSlider.setValue (0.4, juce::sendNotificationSync); },
         [] (const auto& m) { EXPECT_NEAR (m.stepSmoothing, 0.4f, 1e-6f); }},
        {"amount", [&] { s.amountSlider.setValue (0.25, juce::sendNotificationSync); },
         [] (const auto& m) { EXPECT_NEAR (m.stepAmount, 0.25f, 1e-6f); }},
        {"polarity 0..1", [&] { pick (s.polarityBox, 1); },
         [&] (const auto& m)
         {
             EXPECT_EQ (m.stepPolarity, 0);
             EXPECT_FALSE (editor.isBipolar());
         }},
        {"combine", [&] { pick (s.combineBox, 3); },
         [] (const auto& m) { EXPECT_EQ (m.stepCombineMode, 2); }},
    };
    for (const auto& c : cases)
    {
        // The checks inside the lambdas carry no text of their own, so the trace tells which case
        // failed.
        SCOPED_TRACE (c.name);
        c.act();
        c.check (w.stored());
    }
    // Every change went into one edit group, recorded once it has been quiet for 12 ticks.
    w.ticks (12);
    EXPECT_EQ (w.rig->undoManager.getUndoDescription(), "Modulation");
    // A single undo must take back the whole run of changes, since no ticks passed between the
    // cases to close the group early.
    w.window->undoButton.onClick();
    EXPECT_TRUE (w.stored().isEquivalentTo (initial));
    EXPECT_EQ (s.modeBox.getSelectedId(), 1) << "the undone setup is shown";
    EXPECT_EQ (s.lengthSlider.getValue(), 8.0);
}

// The opposite direction to the test before: the setup is written first, and the controls must be
// filled from it. The values were picked to differ from what a new window shows, such as length 16
// in place of 8.
TEST (StepSequencerSection, AStoredSetupIsShownWhenTheWindowOpens)
{
    SectionRig w;
    w.openOn (
        [] (ModulationSettings& m)
        {
            m.stepEnabled = true;
            m.stepMode = 2;
            m.pencilGridX = 3; // not in the list
            m.pencilBrush = 5;
            m.stepDirection = 2;
            m.stepLength = 16;
            m.stepTempoSync = true;
            m.stepNoteValueIndex = 4;
            m.stepPolarity = 0;
            m.stepCombineMode = 4;
            m.stepNodesLinked = false;
            m.stepNodesSnap = true;
        });
    auto& s = w.section();
    EXPECT_TRUE (s.enableButton.getToggleState());
    EXPECT_EQ (s.modeBox.getSelectedId(), 3);
    // A grid of 3 has no item of its own, so the box falls back to Off. That must stay a matter of
    // display: writing the fallback back would change a stored pattern merely by opening the
    // window.
    EXPECT_EQ (s.gridBox.getText(), "Off");
    EXPECT_EQ (w.window->stepEditor.getPencilGrid(), 3) << "the editor keeps the stored grid";
    EXPECT_EQ (s.brushBox.getText(), "Half");
    EXPECT_EQ (s.directionBox.getText(), "Ping-Pong");
    EXPECT_EQ (s.lengthSlider.getValue(), 16.0);
    EXPECT_TRUE (s.noteValueSlider.isVisible());
    EXPECT_FALSE (s.rateSlider.isVisible());
    EXPECT_EQ (s.noteValueSlider.getTextFromValue (s.noteValueSlider.getValue()), "1/2");
    EXPECT_EQ (s.polarityBox.getText(), "0..1");
    EXPECT_EQ (s.combineBox.getSelectedId(), 5);
    EXPECT_FALSE (s.linkButton.getToggleState());
    EXPECT_TRUE (s.snapButton.getToggleState());
    EXPECT_TRUE (s.gridBox.isVisible());
    EXPECT_FALSE (s.linkButton.isVisible());
    // Filling the controls must not count as user input, or opening a window would leave an undo
    // step behind.
    EXPECT_FALSE (w.window->isEditGroupPending()) << "showing is not editing";
}

TEST (StepSequencerSection, NoteSnappingOnlyForFrequencyParametersAndTheScaleMovesIt)
{
    {
        // The parameter id is needed before the rig under test can be built, so a separate
        // processor is searched for it first.
        qs::test::ProcessorRig probe;
        const auto hertz = firstHertzParameter (probe);
        // Stops the test here, because a window attached to an empty id would make the checks
        // below meaningless.
        ASSERT_TRUE (hertz.isNotEmpty());
        SectionRig w (hertz);
        auto& s = w.section();
        auto& editor = w.window->stepEditor;
        // With 0..1 the values tested here span 12 semitones upwards, so 0.5 stands for 6
        // semitones.
        pick (s.polarityBox, 1);
        EXPECT_TRUE (s.noteButton.isEnabled());
        EXPECT_FALSE (w.window->scaleBox.isEnabled()) << "no source snaps yet";
        press (s.noteButton, true);
        EXPECT_TRUE (w.stored().stepQuantize);
        EXPECT_TRUE (w.window->scaleBox.isEnabled());
        EXPECT_FLOAT_EQ (editor.snapValue (0.5f), 0.5f) << "chromatic: 6 semitones is a note";
        pick (w.window->scaleBox, 2); // Major
        EXPECT_EQ (w.stored().modScale, 1);
        // Major has notes at 5 and 7 semitones but none at 6. Both are equally near, and the upper
        // one is expected: 7 / 12, about 0.583.
        EXPECT_NEAR (editor.snapValue (0.5f), 7.0f / 12.0f, 1e-6f) << "the new scale reaches the editor";
        press (s.noteButton, false);
        // The scale is still Major, so the value staying at 0.5 shows that the switch alone turns
        // snapping off.
        EXPECT_FLOAT_EQ (editor.snapValue (0.5f), 0.5f);
    }
    // Output gain is in dB: a snap flag that arrives with a pasted setup neither snaps nor enables.
    SectionRig w;
    auto pasted = w.stored();
    pasted.stepQuantize = true;
    // The window is already open when this setup arrives, unlike with openOn(), so the checks
    // below read a window that was not rebuilt.
    w.manager().setSettings (gainId, pasted);
    auto& s = w.section();
    EXPECT_FALSE (s.noteButton.isEnabled());
    EXPECT_TRUE (s.noteButton.getTooltip().startsWith ("Notes is only available"));
    // Major is chosen because 0.5 is a note in the chromatic scale and would come back unchanged
    // even if snapping were on. Under Major a wrong snap would show as 0.583.
    pick (w.window->scaleBox, 2);
    EXPECT_FLOAT_EQ (w.window->stepEditor.snapValue (0.5f), 0.5f);
    EXPECT_EQ (s.amountSlider.getName(), "Amount");
}

TEST (StepSequencerSection, APolarityChangeRelabelsTheStepsAtOnce)
{
    // The editor after picking 0..1 looks as it does in a window opened on a unipolar setup.
    const auto drawn = [] (ModulationSettings& m)
    {
        m.stepEnabled = true;
        for (int i = 0; i < 8; ++i)
            m.steps[i].start = 0.1f * (float)(i + 1);
    };
    SectionRig w;
    w.openOn (drawn);
    const auto bipolar = qs::test::renderComponent (w.window->stepEditor);
    pick (w.section().polarityBox, 1);
    const auto picked = qs::test::renderComponent (w.window->stepEditor);
    // The new window reads the setup that the pick has just stored, so its picture is the
    // reference for a window that never saw the change happen.
    w.open();
    const auto opened = qs::test::renderComponent (w.window->stepEditor);
    // Guards the next check: if polarity made no visible difference, equal pictures afterwards
    // would prove nothing.
    EXPECT_GT (qs::test::countDifferingPixels (bipolar, picked), 0);
    EXPECT_EQ (qs::test::countDifferingPixels (picked, opened), 0);
}

TEST (StepSequencerSection, ShiftButtonsRotateTheShownStepsAndCommit)
{
    SectionRig w;
    w.openOn (
        [] (ModulationSettings& m)
        {
            // Eight different values, 0.1 to 0.8, so that each step can be recognised wherever it
            // lands.
            for (int i = 0; i < 8; ++i)
                m.steps[i].start = 0.1f * (float)(i + 1);
            m.stepPencil[0] = 1.0f;
        });
    w.section().laterButton.onClick();
    auto stored = w.stored();
    EXPECT_NEAR (stored.steps[0].start, 0.8f, 1e-6f) << "step 8 became step 1";
    EXPECT_NEAR (stored.steps[1].start, 0.1f, 1e-6f);
    // The pencil curve has 128 points over 8 steps, which is 16 points a step, so point 0 moves to
    // point 16.
    EXPECT_FLOAT_EQ (stored.stepPencil[16], 1.0f) << "the pencil curve moved one step";
    EXPECT_NEAR (w.window->stepEditor.getStep (0).start, 0.8f, 1e-6f) << "the editor shows it";
    EXPECT_TRUE (w.window->isEditGroupPending());
    // Shifting back must undo the rotation exactly, including the wrap: 0.8 returns to the end and
    // 0.1 to the front.
    w.section().earlierButton.onClick();
    stored = w.stored();
    EXPECT_NEAR (stored.steps[0].start, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ (stored.stepPencil[0], 1.0f);

    // One step cannot rotate: nothing is stored.
    w.openOn ([] (ModulationSettings& m) { m.stepLength = 1; });
    const auto before = w.stored();
    // The section is fetched again, since openOn() has replaced the window used above.
    w.section().laterButton.onClick();
    EXPECT_TRUE (w.stored().isEquivalentTo (before));
    EXPECT_FALSE (w.window->isEditGroupPending());
}

// The place of the press across the button's width sets the strength, so the same spike is pressed
// at the left edge, the middle and the right edge.
TEST (StepSequencerSection, SmoothButtonSmoothsMoreTowardsItsRightEdge)
{
    SectionRig w;
    const auto spike = [] (ModulationSettings& m)
    {
        m.stepMode = 2;
        for (auto& v : m.stepPencil)
            v = 0.5f;
        m.stepPencil[64] = 1.0f;
    };
    // The same spike smoothed by a standalone editor with the passes each press should give.
    const auto expected = [] (int passes)
    {
        qs::gui::StepSequencerBarEditor editor;
        for (int i = 0; i < 128; ++i)
            editor.setPencilValue (i, i == 64 ? 1.0f : 0.5f);
        editor.smoothPencil (passes);
        return editor.getPencilValue (64);
    };
    struct Case
    {
        float across;
        int passes;
    };
    // The growth is not linear: halfway across gives 8 passes, not the 31 that a straight line
    // from 1 to 61 would give.
    for (const auto c : {Case{0.0f, 1}, Case{0.5f, 8}, Case{1.0f, 61}})
    {
        // Each press needs a fresh spike, or the passes of the presses before it would add up.
        w.openOn (spike);
        auto& button = w.section().smoothButton;
        ASSERT_TRUE (button.isVisible());
        const float x = c.across * (float)button.getWidth();
        button.mouseDown (mouseEventAt (button, {x, 5.0f}, leftButton));
        EXPECT_NEAR (w.stored().stepPencil[64], expected (c.passes), 1e-6f) << c.across;
        // Point 0 is 64 points from the spike, on the flat part, and must keep its level even
        // after the strongest press.
        EXPECT_FLOAT_EQ (w.stored().stepPencil[0], 0.5f);
    }
    // Pins one pass to a fixed number, since both sides of the loop's comparison use the editor's
    // own smoothing and would drift together. Half the peak plus half its surroundings gives 0.5 +
    // 0.25 = 0.75.
    EXPECT_NEAR (expected (1), 0.75f, 1e-6f);
}

// Draws the line between what the strip's button resets (steps, length, scale) and what it leaves
// alone (the switch, the direction). The fields set here start away from their initial values, so
// that a reset can be seen.
TEST (StepSequencerSection, StripInitialiseResetsTheStepFieldsButNotTheSwitch)
{
    SectionRig w;
    w.openOn (
        [] (ModulationSettings& m)
        {
            m.stepEnabled = true;
            m.stepLength = 3;
            m.steps[0].start = 0.9f;
            m.modScale = 4;
            m.stepDirection = 3;
        });
    w.section().strip.initButton.onClick();
    const auto s = w.stored();
    EXPECT_TRUE (s.stepEnabled);
    EXPECT_EQ (s.stepLength, 8);
    EXPECT_FLOAT_EQ (s.steps[0].start, 0.5f);
    EXPECT_EQ (s.modScale, 0);
    EXPECT_EQ (s.stepDirection, 3) << "the direction is not the pattern's";
    EXPECT_EQ (w.section().lengthSlider.getValue(), 8.0);
}

// Runs the same gesture on two editors, and each case supplies its own setup, editor, pattern
// reader and randomisation flag.
TEST (StepSequencerSection, AltRightClickRandomisesAnEditorsPatternAsOneUndoStep)
{
    // Reads just the pattern into an array that compares by value, so a change in any other field
    // does not count as a changed pattern.
    auto stepPattern = [] (const ModulationSettings& m)
    {
        juce::Array<float> v;
        for (int i = 0; i < 8; ++i)
            v.add (m.steps[i].start);
        return v;
    };
    auto envelopeShape = [] (const ModulationSettings& m)
    {
        juce::Array<float> v;
        for (const float level : m.keyEnvMsegLevel)
            v.add (level);
        return v;
    };
    struct Case
    {
        const char* name;
        std::function<void (ModulationSettings&)> setUp;
        std::function<juce::Component&(qsModulatorModal&)> editor;
        std::function<juce::Array<float> (const ModulationSettings&)> shape;
        const char* flagId;
    };
    const Case cases[] = {
        {"step editor",
         [] (ModulationSettings& m)
         {
             // Length 5 and rate 0.3 are not what a new setup holds, so randomising more than the
             // pattern would show up in the checks below.
             m.stepEnabled = true;
             m.stepLength = 5;
             m.stepRate = 0.3f;
         },
         [] (qsModulatorModal& w) -> juce::Component& { return w.stepEditor; }, stepPattern,
         "MOD_STEP_VALUES"},
        {"envelope editor",
         [] (ModulationSettings& m)
         {
             m.keyEnvEnabled = true;
             m.keyEnvMode = 2;
             m.stepLength = 5;
             m.stepRate = 0.3f;
         },
         [] (qsModulatorModal& w) -> juce::Component& { return w.envelopeEditor; }, envelopeShape,
         "MOD_KEYENV_SHAPE"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each case, so the undo history starts empty and the last undo check holds.
        SectionRig w;
        w.openOn (c.setUp);
        // The envelope editor belongs to the key sections, which are hidden on a prepared
        // processor.
        w.window->setKeySectionsShown (true);
        auto& editor = c.editor (*w.window);
        const auto before = w.stored();
        const auto centre = editor.getLocalBounds().getCentre().toFloat();
        const auto altRight = qs::test::with (rightButton, juce::ModifierKeys::altModifier);
        editor.mouseDown (mouseEventAt (editor, centre, altRight));
        editor.mouseUp (mouseEventAt (editor, centre, altRight));
        const auto after = w.stored();
        EXPECT_NE (c.shape (after), c.shape (before)) << "the pattern changed";
        EXPECT_EQ (after.stepLength, 5) << "the other settings stay";
        EXPECT_FLOAT_EQ (after.stepRate, 0.3f);
        EXPECT_EQ (after.keyEnvMode, before.keyEnvMode);
        // A plain right-click toggles this mark, so the Alt click must be handled on its own and
        // not do both.
        EXPECT_TRUE (w.rig->randomizationManager.isRandomizable (c.flagId)) << "no mark was toggled";

        w.ticks (12);
        EXPECT_EQ (w.rig->undoManager.getUndoDescription(), "Modulation");
        w.window->undoButton.onClick();
        EXPECT_EQ (c.shape (w.stored()), c.shape (before)) << "one undo brings the pattern back";
        // Nothing may be left to undo, which proves that the press and the release made one step
        // and not two.
        EXPECT_FALSE (w.rig->undoManager.canUndo());

        // Marked as not randomizable with a plain right-click, the pattern stays.
        editor.mouseDown (mouseEventAt (editor, centre, rightButton));
        editor.mouseUp (mouseEventAt (editor, centre, rightButton));
        // If the mark had not changed, the pattern staying put below would not be due to it, so
        // the case stops here.
        ASSERT_FALSE (w.rig->randomizationManager.isRandomizable (c.flagId));
        editor.mouseDown (mouseEventAt (editor, centre, altRight));
        EXPECT_EQ (c.shape (w.stored()), c.shape (before));
        w.rig->randomizationManager.setRandomizable (c.flagId, true);
    }
}

TEST (StepSequencerSection, LengthSetInTheSectionChangesTheGainPatternThatPlays)
{
    // Bars drawn over four steps (0, 0.25, 0.5, 0.75) on the input gain, amount 0.1 of its 96 dB: a
    // level of 1 is 9.6 dB. With two steps the sequencer plays only the first two bars.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr float toneAmplitude = 0.05f;
    // One entry for each quarter of a four-step cycle. With length 2 the first two bars come round
    // again, hence 0, 0.25, 0, 0.25.
    struct Case
    {
        int length;
        float levels[4]; // at the four quarters of a four-step cycle
    };
    for (const auto& c : {Case{4, {0.0f, 0.25f, 0.5f, 0.75f}}, Case{2, {0.0f, 0.25f, 0.0f, 0.25f}}})
    {
        SCOPED_TRACE (c.length);
        qs::test::ProcessorRig rig (rate, blockSize);
        rig.set ("inputGain_modRate", 1.0f);
        rig.set ("inputGain_modDepth", 1.0f);
        qsCustomLookAndFeel laf;
        qsModulatorModal window (&laf);
        window.attachToParameter ("inputGain", "Input", &rig->modulationManager, &rig->randomizationManager,
                                  &rig->parameters);
        auto& s = window.stepSection;
        press (s.enableButton, true);
        pick (s.polarityBox, 1);
        s.amountSlider.setValue (0.1, juce::sendNotificationSync);
        s.rateSlider.setValue (0.51, juce::sendNotificationSync);
        // Four steps while drawing, whatever the case plays later, so both cases start from the
        // same bars.
        s.lengthSlider.setValue (4.0, juce::sendNotificationSync);
        const auto plot = window.stepEditor.getPlotArea();
        // The drag runs from the centre of step 1 to the centre of step 4 in a straight line. It
        // crosses the centres of steps 2 and 3, at 0.375 and 0.625, at heights 0.25 and 0.5, so
        // one stroke draws all four bars.
        qs::test::dragThrough (window.stepEditor, onPlot (plot, 0.125f, 0.0f),
                               {onPlot (plot, 0.875f, 0.75f)});
        s.lengthSlider.setValue ((double)c.length, juce::sendNotificationSync);

        const int total = (int)rate * 2;
        const auto tone = qs::test::makeSine (1000.0, rate, total, toneAmplitude);
        juce::AudioBuffer<float> out (2, total), block (2, blockSize);
        juce::MidiBuffer midi;
        // Whole blocks only: 96000 samples hold 187 blocks of 512, and the last 256 samples of out
        // are never filled. The measuring windows below have to end before them.
        for (int start = 0; start + blockSize <= total; start += blockSize)
        {
            // The processor works in place, so the block holds the previous output and must be
            // filled with the tone again each time.
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, tone.data() + start, blockSize);
            rig->processBlock (block, midi);
            out.copyFrom (0, start, block, 0, 0, blockSize);
        }
        // The second four-step stretch, in the middle of each step.
        const double stepSamples = rate / (rig->modulationManager.getEngine().globalRate * 0.51);
        for (int i = 0; i < 4; ++i)
        {
            // 4.5 steps is the middle of the fifth step, where the second cycle begins. Skipping
            // the first four leaves out the start of playback, and the middle of a step keeps
            // clear of its edges.
            const int centre = (int)((4.5 + i) * stepSamples);
            // 2400 samples are 50 ms at 48 kHz, exactly 50 periods of the 1 kHz tone, so no
            // partial period distorts the level.
            const double rms = qs::test::rmsOf (out.getReadPointer (0) + centre - 1200, 2400);
            // Dividing by the RMS of the unmodulated sine leaves the gain alone. A level of 0.75
            // must give 7.2 dB and 0.25 must give 2.4 dB. Neighbouring bars are 2.4 dB apart, so a
            // tolerance of 0.6 cannot mistake one for another.
            EXPECT_NEAR (qs::test::toDb (rms / (toneAmplitude / std::sqrt (2.0))), 9.6 * c.levels[i], 0.6)
                << "step slot " << i + 1;
        }
    }
}

TEST (StepSequencerSection, GalleryWritesTheSectionInEachEditModeAtScalesOneAndTwo)
{
    struct Mode
    {
        const char* name;
        int mode;
    };
    // Keeps the scale 1 pictures by mode name, both to tell the modes apart and to check the size
    // at scale 2. Scale 1 therefore has to come first in the inner loop.
    std::map<juce::String, juce::Image> atOne;
    for (const auto& m : {Mode{"bar", 0}, Mode{"ramp", 1}, Mode{"pencil", 2}, Mode{"nodes", 3}})
        for (const float scale : {1.0f, 2.0f})
        {
            SectionRig w (gainId, scale);
            // Fills the data of all four modes whichever is shown, so the pictures differ by the
            // mode alone and not by what was stored.
            w.openOn (
                [&m] (ModulationSettings& s)
                {
                    s.stepEnabled = true;
                    s.stepMode = m.mode;
                    s.stepSmoothing = 0.3f;
                    for (int i = 0; i < 8; ++i)
                    {
                        // Starts rise from 0.15 to 0.85 while ends fall from 0.9 to 0.2, so the
                        // ramps change direction along the pattern and cannot pass for flat bars.
                        s.steps[i].start = 0.15f + 0.1f * (float)i;
                        s.steps[i].end = 0.9f - 0.1f * (float)i;
                        s.steps[i].curve = i % 2 == 0 ? 0.5f : -0.5f;
                    }
                    // One full sine period over the 128 points, between 0.1 and 0.9.
                    for (int i = 0; i < 128; ++i)
                        s.stepPencil[i] = 0.5f + 0.4f * std::sin ((float)i / 127.0f * 6.2831853f);
                    s.stepNodeCount = 4;
                    s.stepNodes[1] = {0.3f, 0.9f, 0.4f};
                    s.stepNodes[2] = {0.7f, 0.2f, -0.4f};
                    s.stepNodes[3] = {1.0f, 0.5f, 0.0f};
                    s.stepNodes[0].y = 0.5f;
                });
            const auto frame = w.window->frames[2].getBounds();
            juce::Image image (juce::Image::ARGB, frame.getWidth(), frame.getHeight(), true);
            {
                // The graphics context lives in its own block so that drawing is finished before
                // the image is saved and compared.
                juce::Graphics g (image);
                g.fillAll (w.laf.backgroundColour);
                // Moves the frame's corner to the image's origin; the rest of the window falls
                // outside the image and is clipped.
                g.setOrigin (-frame.getPosition());
                w.window->paintEntireComponent (g, false);
            }
            const auto name =
                juce::String ("step-section-") + m.name + "@" + juce::String ((int)scale) + "x.png";
            EXPECT_TRUE (qs::test::writeGalleryPng ("modulation", image, name)) << name;
            if (scale == 1.0f)
            {
                // Each new mode is compared with those before it, which makes six pairs for four
                // modes, so a mode that draws like another is caught.
                for (const auto& [other, picture] : atOne)
                    EXPECT_GT (qs::test::countDifferingPixels (picture, image), 0)
                        << m.name << " looks like " << other;
                // A copied juce::Image shares its pixels with the original, which works here
                // because nothing draws into the image afterwards.
                atOne[m.name] = image;
            }
            else
                EXPECT_EQ (image.getWidth(), 2 * atOne[m.name].getWidth()) << m.name;
        }
}

TEST (StepSequencerSection, SmoothingPreviewFollowsTheGlobalSmoothingAtTheNextTick)
{
    SectionRig w;
    w.openOn (
        [] (ModulationSettings& m)
        {
            // Neighbouring steps jump between 0.9 and 0.1, so a longer glide changes many pixels.
            for (int i = 0; i < 8; ++i)
                m.steps[i].start = i % 2 == 0 ? 0.9f : 0.1f;
        });
    auto& s = w.section();
    auto& editor = w.window->stepEditor;
    const auto hard = qs::test::renderComponent (editor);
    s.smoothSlider.setValue (0.2, juce::sendNotificationSync);
    const auto gliding = qs::test::renderComponent (editor);
    EXPECT_GT (qs::test::countDifferingPixels (hard, gliding), 0) << "the knob shows the glide at once";

    // Written straight into the engine, which does not tell the window. The picture must stay the
    // same until the timer looks at the value, as the next check confirms.
    w.manager().getEngine().globalSmoothing = 4.0f; // the header's Smooth
    EXPECT_EQ (qs::test::countDifferingPixels (gliding, qs::test::renderComponent (editor)), 0);
    // One tick must be enough for the preview to pick up the new value, with no control touched.
    w.ticks (1);
    const auto longer = qs::test::renderComponent (editor);
    EXPECT_GT (qs::test::countDifferingPixels (gliding, longer), 0);

    // It is what a window opened now shows.
    w.open();
    EXPECT_EQ (qs::test::countDifferingPixels (longer, qs::test::renderComponent (w.window->stepEditor)), 0);
}
