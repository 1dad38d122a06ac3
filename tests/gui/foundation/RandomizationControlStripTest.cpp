/*
 * Drives the randomization strip with presses and clicks and checks what reaches the parameter
 * tree, the modulation settings and the undo history. A press on the bar or the init button
 * becomes an action that passes through the strip's runner to the controller, which changes
 * values, modulation or both and leaves one named undo step. Rig wires these parts together for
 * the tests that need real parameters, while the layout, text and painting tests use a bare strip
 * or selector. Scope 0 means values, 1 both and 2 modulation only, and the manager stores it under
 * the strip's group keys.
 */
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/ModulationManagerRig.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"
#include "support/RandomizableTestControls.h"

#include <map>
#include <memory>

using qs::qsRandomizationControlStrip;
using qs::qsRandomizeScopeSelector;
using qs::test::TestButton;
using qs::test::TestSlider;

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    // The defaults, 0 for gain and 0.2 for drive, are the values that Initialize and a complete
    // undo have to bring back.
    l.add (qs::test::makeFloatParameter ("gain", -12.0f, 12.0f, 0.0f));
    l.add (qs::test::makeFloatParameter ("drive", 0.0f, 1.0f, 0.2f));
    l.add (qs::test::makeBoolParameter ("on", false));
    return l;
}

// The processor's wiring in small: a tree tied to an undo manager, the randomisation manager and
// controller, a modulation manager, and two sliders and a switch of group "pre" bound to the tree.
struct Rig
{
    // Members are built in this order and destroyed in reverse. The tree is given the address of
    // undo, the controller is built on manager and the controls hold its address, so each has to
    // be declared before its users. The strip comes last, so it goes first, while the controller
    // it was given still exists.
    juce::UndoManager undo;
    qs::test::ParameterTreeHolder holder{layout(), &undo};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qs::modulation::qsModulationManager modulation{holder};
    TestSlider gain{{"gain", {"pre"}, &manager}};
    TestSlider drive{{"drive", {"pre"}, &manager}};
    TestButton on{{"on", {"pre"}, &manager}};
    qsRandomizationControlStrip strip;

    Rig()
    {
        modulation.attach (holder.tree());
        controller.undoManager = &undo;
        // A parameter change reaches the ValueTree only when it is flushed, normally on a timer.
        // copyState flushes at once, so the changes of an action are recorded by the undo manager
        // at its boundary and do not drift into a later step. The copy itself is not needed.
        controller.onActionBoundary = [this] { juce::ignoreUnused (holder.tree().copyState()); };
        controller.setModulationManager (&modulation);
        for (auto* slider : {&gain, &drive})
        {
            slider->attachTo (holder.tree());
            controller.registerSlider (slider);
        }
        on.attachTo (holder.tree());
        controller.registerButton (&on);
        // The key matches the group of the three controls, which is what ties a press on this
        // strip to them.
        strip.setGroupKeys ({"pre"});
        strip.setController (&controller);
        // Without a look and feel the row is 24 high, so a width of 200 leaves a bar 144 wide.
        strip.setBounds (0, 0, 200, 24);
        // The order matters: let pending messages run, flush what they changed into the tree, then
        // clear the history. Cleared earlier, the history could pick up a step from the setup and
        // the step counts in the tests would no longer start at 0.
        qs::test::pumpMessagesFor (20);
        juce::ignoreUnused (holder.tree().copyState());
        undo.clearUndoHistory();
    }

    // Reads the live parameter value, in the parameter's own range, so a change shows even before
    // it is flushed to the tree.
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }
    // Only the two sliders are compared; the switch is left out, so a test that checks values()
    // says nothing about "on".
    std::map<juce::String, float> values() { return {{"gain", value ("gain")}, {"drive", value ("drive")}}; }
    // Counts the transactions that can still be undone, so it goes down again after an undo.
    int steps() { return undo.getUndoDescriptions().size(); }
};

// Calls the handler directly with x relative to the bar, not to the strip. No bounds check applies
// on the way, so a test can also press beyond the bar's right edge.
void pressBarAt (qsRandomizationControlStrip& strip, int x)
{
    strip.randomizeBar.mouseDown (
        qs::test::mouseEventAt (strip.randomizeBar, {(float)x, 5.0f}, qs::test::leftButton));
}
} // namespace

TEST (RandomizationControlStrip, ShowsItsTextsAndTheTooltipOfEachScope)
{
    qsRandomizationControlStrip strip;
    EXPECT_EQ (strip.initButton.getButtonText(), "i");
    EXPECT_EQ (strip.randomizeBar.text, "rnd");
    EXPECT_EQ (strip.randomizeBar.getTooltip(),
               "Click to the left for subtle randomization, to the right for full randomization");
    for (auto* c :
         std::initializer_list<juce::Component*>{&strip.initButton, &strip.randomizeBar, &strip.selector})
        EXPECT_EQ (c->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Both arrays are indexed by scope: 0 values, 1 both, 2 modulation only.
    const char* resets[] = {"Reset parameter values to defaults (modulation untouched)",
                            "Reset parameter values to defaults and clear modulation",
                            "Clear modulation (parameter values untouched)"};
    const char* names[] = {"parameter values", "values + modulation", "modulation only"};
    // Scope 0 comes last so that it has to be set back from another scope, and so that the checks
    // after the loop start from parameter values.
    for (int scope : {1, 2, 0})
    {
        strip.setScope (scope);
        EXPECT_EQ (strip.initButton.getTooltip(), resets[scope]) << scope;
        EXPECT_EQ (strip.selector.getTooltip(),
                   juce::String ("Randomize and init affect: ") + names[scope] +
                       "  (click to cycle)\nBlue = parameter values\nGreen = modulation\nBlue + green = both")
            << scope;
    }

    strip.selector.setLabel ("Page");
    EXPECT_TRUE (strip.selector.getTooltip().startsWith ("Page: parameter values  (click"));
    // The selector keeps the unknown scope as it is rather than clamping it, which shows as an
    // empty name between the colon and the bracket.
    strip.selector.setScope (7, false);
    EXPECT_TRUE (strip.selector.getTooltip().startsWith ("Page:   (click")) << "no name outside 0..2";
    // Called by hand to make the strip look at scope 7; the text of scope 0 from the end of the
    // loop has to survive.
    strip.updateResetTooltip();
    EXPECT_EQ (strip.initButton.getTooltip(), resets[0]) << "an unknown scope leaves the tooltip";
}

TEST (RandomizationControlStrip, LaysOutItsThreeChildrenFromTheRowAndBarSizes)
{
    struct Case
    {
        float scale; // 0: no look and feel
        // A barWidth of 0 lets the bar fill the row. Any other value is its unscaled slot width:
        // 30 at scale 1.5 gives a slot of 45.
        int barWidth, width;
        bool stacked;
        juce::Rectangle<int> init, bar, selector;
        int preferredWidth, preferredHeight;
    };
    // A row is init, gap, bar slot, gap, selector, with the bar inset by 4 at the left and top of
    // its slot. At width 200 without a look and feel the selector starts at 200 - 24 = 176 and the
    // bar runs from 24 + 2 + 4 = 30 to 174, so it is 144 wide. At width 60 the slot stops
    // shrinking at 40, the bar at 36, and the selector ends at 92, past the strip's edge. Stacked
    // children have no inset: 3 * 24 + 2 * 2 = 76 high.
    const Case cases[] = {
        {0.0f, 0, 200, false, {0, 0, 24, 24}, {30, 4, 144, 20}, {176, 0, 24, 24}, 92, 24},
        {0.0f, 0, 60, false, {0, 0, 24, 24}, {30, 4, 36, 20}, {68, 0, 24, 24}, 92, 24},
        {0.0f, 60, 60, false, {0, 0, 24, 24}, {30, 4, 56, 20}, {88, 0, 24, 24}, 112, 24},
        {1.0f, 0, 200, false, {0, 0, 22, 22}, {28, 4, 148, 18}, {178, 0, 22, 22}, 88, 22},
        {2.0f, 0, 400, false, {0, 0, 44, 44}, {56, 8, 296, 36}, {356, 0, 44, 44}, 176, 44},
        {1.5f, 30, 100, false, {0, 0, 33, 33}, {42, 6, 39, 27}, {84, 0, 33, 33}, 117, 33},
        {0.0f, 0, 24, true, {0, 0, 24, 24}, {0, 26, 24, 24}, {0, 52, 24, 24}, 24, 76},
        {2.0f, 0, 44, true, {0, 0, 44, 44}, {0, 48, 44, 44}, {0, 96, 44, 44}, 44, 140},
    };
    // Declared before the strips because a look and feel has to outlive the components that use
    // it.
    qsCustomLookAndFeel laf;
    for (const auto& c : cases)
    {
        qsRandomizationControlStrip strip;
        strip.barWidth = c.barWidth;
        strip.stacked = c.stacked;
        if (c.scale > 0.0f)
        {
            // The scale is set before the strip receives the look and feel, and the sizes are
            // asked for after that, since the preferred height depends on it.
            laf.uiScale = c.scale;
            strip.setCustomLookAndFeel (&laf);
        }
        strip.setSize (c.width, strip.getPreferredHeight());
        const auto label = juce::String (c.scale) + " " + juce::String (c.width);
        EXPECT_EQ (strip.initButton.getBounds(), c.init) << label;
        EXPECT_EQ (strip.randomizeBar.getBounds(), c.bar) << label;
        EXPECT_EQ (strip.selector.getBounds(), c.selector) << label;
        EXPECT_EQ (strip.getPreferredWidth(), c.preferredWidth) << label;
        EXPECT_EQ (strip.getPreferredHeight(), c.preferredHeight) << label;
    }
}

// The compact strip is one square: the bar alone, captioned "r"; the others hide until it widens.
TEST (RandomizationControlStrip, TheCompactFormIsTheBarAloneInOneSquare)
{
    qsCustomLookAndFeel laf;
    for (const float scale : {1.0f, 2.0f})
    {
        laf.uiScale = scale;
        qsRandomizationControlStrip strip;
        strip.setCustomLookAndFeel (&laf);
        strip.compact = true;
        // At scale 1 this gives a row of 22 and an inset of 4, so the bar is 18 square at (4, 4);
        // at scale 2 it is 36 square at (8, 8).
        const int row = (int)(22.0f * scale), inset = (int)(4.0f * scale);
        EXPECT_EQ (strip.getPreferredWidth(), row);
        EXPECT_EQ (strip.getPreferredHeight(), row);
        strip.setSize (row, row);
        EXPECT_FALSE (strip.initButton.isVisible());
        EXPECT_FALSE (strip.selector.isVisible());
        EXPECT_EQ (strip.randomizeBar.getBounds(),
                   juce::Rectangle<int> (inset, inset, row - inset, row - inset));
        EXPECT_EQ (strip.randomizeBar.text, "r");

        // The flag is a plain field, so the strip is laid out again after the change to bring back
        // the two hidden children and the long caption.
        strip.compact = false;
        strip.setSize (strip.getPreferredWidth(), row);
        strip.resized();
        EXPECT_TRUE (strip.initButton.isVisible());
        EXPECT_TRUE (strip.selector.isVisible());
        EXPECT_EQ (strip.randomizeBar.text, "rnd");
    }
}

TEST (RandomizationControlStrip, TheBarsClickPositionIsTheAmount)
{
    qsRandomizationControlStrip strip;
    // The sum is init, gap and inset (30), the bar, the gap and the selector, so the amounts below
    // divide evenly.
    strip.setBounds (0, 0, 30 + 120 + 2 + 24, 24); // a bar 120 wide
    ASSERT_EQ (strip.randomizeBar.getWidth(), 120);
    std::vector<float> amounts;
    strip.setOnRandomised ([&] (float amount) { amounts.push_back (amount); });
    // The amount is x over the bar's width, so 30 of 120 gives 0.25. The press at 500 lies outside
    // and is limited to 1.
    for (int x : {0, 30, 60, 120, 500})
        pressBarAt (strip, x);
    strip.randomizeBar.mouseDown (
        qs::test::mouseEventAt (strip.randomizeBar, {60.0f, 5.0f}, qs::test::rightButton));
    EXPECT_EQ (amounts, (std::vector<float>{0.0f, 0.25f, 0.5f, 1.0f, 1.0f})) << "right presses do nothing";
}

TEST (RandomizationControlStrip, EachPressIsOneNamedUndoStepOfItsScope)
{
    Rig rig;
    // Only the modulation of drive is locked against randomizing; its value may still change.
    rig.manager.setModRandomizable ("drive", false);
    int randomised = 0, initialised = 0;
    rig.strip.setOnRandomised ([&] (float) { ++randomised; });
    rig.strip.setOnInitialised ([&] { ++initialised; });
    const auto defaults = rig.values();

    // Values only.
    pressBarAt (rig.strip, rig.strip.randomizeBar.getWidth());
    EXPECT_NE (rig.values(), defaults);
    EXPECT_EQ (rig.steps(), 1);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Randomize");
    EXPECT_FALSE (rig.modulation.hasSettings ("gain")) << "scope 0 leaves modulation alone";
    const auto randomValues = rig.values();

    // Modulation only: no value changes, no value callback.
    rig.strip.setScope (2);
    pressBarAt (rig.strip, rig.strip.randomizeBar.getWidth());
    EXPECT_EQ (rig.values(), randomValues);
    EXPECT_EQ (rig.steps(), 2);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Randomize Modulation");
    EXPECT_TRUE (rig.modulation.hasSettings ("gain"));
    EXPECT_FALSE (rig.modulation.hasSettings ("drive")) << "its modRandomizable switch is off";
    EXPECT_EQ (randomised, 1);

    // Values and modulation: Initialize also clears setups whose switch is off.
    rig.modulation.setSettings ("drive", qs::test::lfoSettings());
    // Gives drive a setup by hand, because the random press skipped it and Initialize needs
    // something to clear.
    rig.strip.setScope (1);
    // triggerClick only posts the click, so the result is there once messages have been pumped.
    // The callback counter tells when the action has run.
    rig.strip.initButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return initialised > 0; });
    EXPECT_EQ (rig.values(), defaults);
    EXPECT_FALSE (rig.modulation.hasSettings ("gain"));
    EXPECT_FALSE (rig.modulation.hasSettings ("drive"));
    EXPECT_EQ (rig.steps(), 3) << "values and setups in one step";
    EXPECT_EQ (rig.undo.getUndoDescription(), "Initialize");
    EXPECT_EQ (initialised, 1);

    // The three steps are undone newest first: Initialize, Randomize Modulation, Randomize. Each
    // undo has to restore values and setups to what they were before that press, ending at the
    // defaults.
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.values(), randomValues);
    EXPECT_TRUE (rig.modulation.hasSettings ("gain"));
    EXPECT_TRUE (rig.modulation.hasSettings ("drive"));
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_TRUE (rig.modulation.getSettings ("gain").isEquivalentTo ({})) << "the setup before the press";
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.values(), defaults);

    rig.strip.setScope (2);
    rig.strip.initializeClicked();
    EXPECT_EQ (rig.values(), defaults);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Initialize Modulation");
    EXPECT_EQ (initialised, 1) << "modulation only calls no value callback";
    // Each action has to close the transaction it opened; a depth left above 0 would let later
    // presses run into the same step.
    EXPECT_EQ (rig.controller.getTransactionDepth(), 0);
}

TEST (RandomizationControlStrip, ActionsGoThroughTheRunnerWhichMayDelayOrDropThem)
{
    Rig rig;
    std::vector<qsRandomizationControlStrip::Action> held;
    // This runner only stores the action, which lets the test choose when it runs, or whether it
    // does.
    rig.strip.setActionRunner ([&] (qsRandomizationControlStrip::Action a)
                               { held.push_back (std::move (a)); });
    float amount = -1.0f;
    rig.strip.setOnRandomised ([&] (float a) { amount = a; });
    const auto defaults = rig.values();

    pressBarAt (rig.strip, rig.strip.randomizeBar.getWidth() / 2);
    ASSERT_EQ (held.size(), 1u);
    EXPECT_EQ (rig.values(), defaults) << "nothing runs before the runner runs it";
    EXPECT_EQ (rig.steps(), 0);
    // The amount was taken from the press at half the bar's width, so running the action later
    // still reports 0.5.
    held[0]();
    EXPECT_FLOAT_EQ (amount, 0.5f);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Randomize");

    // An action run after its strip is gone does nothing.
    auto strip = std::make_unique<qsRandomizationControlStrip>();
    strip->setController (&rig.controller);
    strip->setGroupKeys ({"pre"});
    strip->setActionRunner ([&] (qsRandomizationControlStrip::Action a) { held.push_back (std::move (a)); });
    strip->initializeClicked();
    strip.reset();
    held.back()();
    // The count is still 1 from the first action: the late one neither touches the dead strip nor
    // adds a step through the controller, which is still alive.
    EXPECT_EQ (rig.steps(), 1);
}

TEST (RandomizationControlStrip, WithoutAControllerTheValueCallbacksStillRun)
{
    qsRandomizationControlStrip strip;
    int initialised = 0;
    float amount = -1.0f;
    strip.setOnInitialised ([&] { ++initialised; });
    strip.setOnRandomised ([&] (float a) { amount = a; });
    // With no controller there are no parameters to change, but owners that react to the callbacks
    // still have to hear of the press and its amount.
    strip.initializeClicked();
    strip.randomizeClicked (0.75f);
    EXPECT_EQ (initialised, 1);
    EXPECT_FLOAT_EQ (amount, 0.75f);
}

TEST (RandomizationControlStrip, ScopeIsKeptPerKeyAndSharedByStripsWithTheSameKeysAfterAReload)
{
    Rig rig;
    // Three clicks cycle back, storing each scope on the way.
    std::vector<int> stored;
    for (int i = 0; i < 3; ++i)
    {
        rig.strip.selector.mouseDown (
            qs::test::mouseEventAt (rig.strip.selector, {5.0f, 5.0f}, qs::test::leftButton));
        // The fallback of -1 is no scope, so it would show up in the list if a click had stored
        // nothing.
        stored.push_back (rig.manager.getScope ("pre", -1));
        EXPECT_EQ (rig.strip.initButton.getTooltip().isNotEmpty(), true);
    }
    EXPECT_EQ (stored, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ (rig.strip.getScope(), 0);

    qsRandomizationControlStrip twoKeys;
    twoKeys.setController (&rig.controller);
    twoKeys.setGroupKeys ({"global", "pre"});
    // Several keys are joined with "|" into one entry, "global|pre", so this does not touch the
    // scope stored for "pre" alone.
    twoKeys.setScope (1);
    // Two clicks take "pre" from 0 to 2, so the saved state holds a different scope for each
    // entry.
    rig.strip.selector.mouseDown (
        qs::test::mouseEventAt (rig.strip.selector, {5.0f, 5.0f}, qs::test::leftButton));
    rig.strip.selector.mouseDown (
        qs::test::mouseEventAt (rig.strip.selector, {5.0f, 5.0f}, qs::test::leftButton));
    EXPECT_EQ (rig.manager.getScope ("global|pre", -1), 1);
    juce::ValueTree state ("State");
    rig.manager.writeScopes (state);

    // A second instance reads the state: strips with the same keys show the same scope.
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsRandomizationControlStrip samePre, sameTwo, other;
    samePre.setGroupKeys ({"pre"});
    sameTwo.setGroupKeys ({"global", "pre"});
    other.setGroupKeys ({"post"});
    other.setScope (2); // before a manager: shown only
    for (auto* s : {&samePre, &sameTwo, &other})
        s->setController (&controller);
    manager.readScopes (state);
    // Gives messages posted by the reload time to run before the strips are read.
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (samePre.getScope(), 2);
    EXPECT_EQ (samePre.initButton.getTooltip(), "Clear modulation (parameter values untouched)");
    EXPECT_EQ (sameTwo.getScope(), 1);
    EXPECT_EQ (other.getScope(), 0) << "a key the state lacks shows parameter values after a reload";

    // Joining a controller keeps the shown scope of a key the manager lacks.
    qsRandomizationManager emptyManager;
    qsRandomizationController emptyController{emptyManager};
    samePre.setController (&emptyController);
    EXPECT_EQ (samePre.getScope(), 2);

    // A changed scope reaches other strips of the key only when they refresh.
    samePre.setController (&controller);
    qsRandomizationControlStrip secondPre;
    secondPre.setGroupKeys ({"pre"});
    secondPre.setController (&controller);
    EXPECT_EQ (secondPre.getScope(), 2);
    // One click moves from 2 on to 0 and stores it; secondPre goes on showing 2 until refreshScope
    // reads the manager again.
    samePre.selector.mouseDown (
        qs::test::mouseEventAt (samePre.selector, {5.0f, 5.0f}, qs::test::leftButton));
    EXPECT_EQ (samePre.getScope(), 0);
    EXPECT_EQ (secondPre.getScope(), 2);
    secondPre.refreshScope();
    EXPECT_EQ (secondPre.getScope(), 0);
}

TEST (RandomizeScopeSelector, DrawsItsScopeInTheInnerSquare)
{
    // The background is flush with the right and bottom of the 20 square centred in the 30 wide
    // area: 7 + 18 = 25 and 2 + 18 = 20. The inner square lies 4 inside it on each side, so 7 + 4
    // = 11 and 18 - 8 = 10. At scale 2 that margin is 8.
    const auto g = qsRandomizeScopeSelector::computeGeometry (30.0f, 20.0f, nullptr);
    EXPECT_EQ (g.background, juce::Rectangle<float> (7.0f, 2.0f, 18.0f, 18.0f));
    EXPECT_EQ (g.inner, juce::Rectangle<float> (11.0f, 6.0f, 10.0f, 10.0f));

    qsCustomLookAndFeel laf;
    laf.uiScale = 2.0f;
    const auto g2 = qsRandomizeScopeSelector::computeGeometry (44.0f, 44.0f, &laf);
    EXPECT_EQ (g2.background, juce::Rectangle<float> (8.0f, 8.0f, 36.0f, 36.0f));
    EXPECT_EQ (g2.inner, juce::Rectangle<float> (16.0f, 16.0f, 20.0f, 20.0f));

    const juce::Colour blue (0xFF0080FF), green (0xFF7FDE00), track (0xFF424242);
    qsRandomizeScopeSelector selector;
    selector.setSize (30, 20);
    for (int scope : {0, 1, 2})
    {
        selector.setScope (scope, false);
        const auto image = qs::test::drawInto (30, 20, [&] (juce::Graphics& gr) { selector.paint (gr); });
        const auto label = juce::String (scope);
        // The samples follow the geometry above: x = 6 is just left of the background, (8, 3) and
        // (22, 17) lie on the background outside the inner square, and (12, 7) and (19, 14) lie
        // near its opposite corners. In scope 1 those two corners differ, blue at the top left and
        // green at the bottom right.
        EXPECT_EQ (image.getPixelAt (6, 10).getAlpha(), 0) << label << ": left of the square";
        EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (8, 3), track)) << label;
        EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (12, 7), scope == 2 ? green : blue)) << label;
        EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (19, 14), scope == 0 ? blue : green)) << label;
        EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (22, 17), track)) << label << ": below the swatch";
    }
}
