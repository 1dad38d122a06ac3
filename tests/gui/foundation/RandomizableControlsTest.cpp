/*
 * Checks the sliders and buttons that carry randomization marks, along with the small mappings
 * beside them. A control is bound by giving it a manager and then a parameter id. From then on
 * right-clicks change the manager's flags, and the control copies them into its component
 * properties, where the tests read them back. Mouse events are passed straight to the handlers, so
 * most tests need no window or message loop; the test with the controller pumps messages because
 * its refresh arrives later.
 */
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ScopedRandomizationDistribution.h"

#include <cmath>

using qs::test::leftButton;
using qs::test::mouseEventAt;
using qs::test::rightButton;
using qs::test::with;

namespace
{
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// A slider bound to its own manager, with callbacks that record the parameter id they were given.
// An id that is still empty means that callback did not run.
struct SliderRig
{
    SliderRig()
    {
        manager.setChangeNotificationsEnabled (false);
        slider.setLookAndFeel (&laf);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRange (0.0, 10.0);
        slider.setSize (100, 90);
        // Comes before the id, because setting the id on a slider that has a manager publishes the
        // flags.
        slider.randomizationManager = &manager;
        slider.setParameterId ("driveAmount");
        slider.hostContextMenuCallback = [this] (juce::String id, juce::Point<int>) { hostMenuFor = id; };
        slider.modulationEditorCallback = [this] (juce::String id, juce::String, juce::Rectangle<int>)
        { editorFor = id; };
        slider.modulationToggleCallback = [this] (juce::String id) { toggledFor = id; };
    }
    // Lets go of the look and feel while both it and the slider are still alive.
    ~SliderRig() { slider.setLookAndFeel (nullptr); }

    // A property that was not set reads as false, so a true result also proves that it was
    // published.
    bool flag (const char* name) { return (bool)slider.getProperties()[name]; }

    qsCustomLookAndFeel laf;
    qsRandomizationManager manager;
    qsRandomizableSlider slider;
    juce::String hostMenuFor, editorFor, toggledFor;
};
} // namespace

TEST (RandomizableSlider, RightClickHalvesAndModifierRowsActAsTheMouseTableSays)
{
    struct Case
    {
        const char* what;
        bool splitRings, modulationSupported;
        float x;
        int modifiers;
        bool randomizableAfter, modRandomizableAfter;
        const char* hostMenu;
        const char* toggled;
    };
    // Both flags start out true. The slider is 100 wide, so the halves meet at x 50: 49 switches
    // the first flag off and 50 the second. When the rings are not split or modulation is
    // unsupported, the whole width acts on the first flag.
    const Case cases[] = {
        {"left half, split rings", true, true, 20.0f, 0, false, true, "", ""},
        {"right half, split rings", true, true, 80.0f, 0, true, false, "", ""},
        {"just left of the middle", true, true, 49.0f, 0, false, true, "", ""},
        {"the middle itself is the right half", true, true, 50.0f, 0, true, false, "", ""},
        {"right half, rings not split", false, true, 80.0f, 0, false, true, "", ""},
        {"right half, not modulatable", true, false, 80.0f, 0, false, true, "", ""},
        {"ctrl+right: modulation toggle", true, true, 80.0f, ctrl, true, true, "", "driveAmount"},
        {"ctrl+right on a slider without modulation toggles the flag", true, false, 20.0f, ctrl, false, true,
         "", ""},
    };
    for (const auto& c : cases)
    {
        SliderRig rig;
        rig.laf.splitRings = c.splitRings;
        rig.slider.modulationSupported = c.modulationSupported;
        // The support flag was assigned directly, so it has to be published by hand.
        rig.slider.updateProperties();
        rig.slider.setValue (4.0);
        rig.slider.mouseDown (mouseEventAt (rig.slider, {c.x, 40.0f}, with (rightButton, c.modifiers)));
        EXPECT_EQ (rig.manager.isRandomizable ("driveAmount"), c.randomizableAfter) << c.what;
        EXPECT_EQ (rig.manager.isModRandomizable ("driveAmount"), c.modRandomizableAfter) << c.what;
        EXPECT_EQ (rig.flag ("randomizable"), c.randomizableAfter) << c.what;
        EXPECT_EQ (rig.flag ("modRandomizable"), c.modRandomizableAfter) << c.what;
        EXPECT_EQ (rig.toggledFor, juce::String (c.toggled)) << c.what;
        EXPECT_EQ (rig.slider.getValue(), 4.0) << c.what << ": a right-click never moves the value";
    }
}

TEST (RandomizableSlider, AltCtrlLeftIsTheHostMenuAndCtrlLeftWithoutModulationDrags)
{
    SliderRig rig;
    // Ctrl alone opens the editor, as the next click shows, so the combination with alt has to be
    // recognised first.
    rig.slider.mouseDown (mouseEventAt (rig.slider, {50.0f, 40.0f}, with (leftButton, alt | ctrl)));
    EXPECT_EQ (rig.hostMenuFor, "driveAmount");
    EXPECT_TRUE (rig.editorFor.isEmpty());

    rig.slider.mouseDown (mouseEventAt (rig.slider, {50.0f, 40.0f}, with (leftButton, ctrl)));
    EXPECT_EQ (rig.editorFor, "driveAmount");

    SliderRig plain;
    plain.slider.modulationSupported = false;
    plain.slider.setValue (5.0);
    // Drags 40 pixels upwards in two steps, as a plain left drag would.
    qs::test::dragThrough (plain.slider, {50.0f, 40.0f}, {{50.0f, 30.0f}, {50.0f, 10.0f}},
                           with (leftButton, ctrl));
    EXPECT_TRUE (plain.editorFor.isEmpty());
    EXPECT_NE (plain.slider.getValue(), 5.0) << "ctrl+drag on a slider without modulation moves it";

    // With an empty id there is nothing to act on: neither click may open the host menu or change
    // the flag of the id the slider had before.
    SliderRig noId;
    noId.slider.setParameterId ({});
    noId.slider.mouseDown (mouseEventAt (noId.slider, {20.0f, 40.0f}, rightButton));
    noId.slider.mouseDown (mouseEventAt (noId.slider, {50.0f, 40.0f}, with (leftButton, alt)));
    EXPECT_TRUE (noId.hostMenuFor.isEmpty());
    EXPECT_TRUE (noId.manager.isRandomizable ("driveAmount"));
}

TEST (RandomizableSlider, AltRightClickDrawsWithinTheRuleOrUniformlyWithoutOne)
{
    const qs::test::ScopedRandomizationDistribution curated (0);
    SliderRig rig;
    // Lies well inside the slider's range of 0 to 10, so forty draws that all land in it show that
    // the rule is used and not the range.
    rig.manager.setRule ("driveAmount", qs::RandomizationRule::range (2.0, 3.0));
    for (int i = 0; i < 40; ++i)
    {
        rig.slider.mouseDown (mouseEventAt (rig.slider, {20.0f, 40.0f}, with (rightButton, alt)));
        EXPECT_GE (rig.slider.getValue(), 2.0);
        EXPECT_LE (rig.slider.getValue(), 3.0);
    }
    EXPECT_TRUE (rig.manager.isRandomizable ("driveAmount")) << "alt+right draws, it does not toggle";

    SliderRig noRule;
    noRule.slider.randomizationManager = nullptr;
    int outside = 0;
    for (int i = 0; i < 40; ++i)
    {
        noRule.slider.mouseDown (mouseEventAt (noRule.slider, {20.0f, 40.0f}, with (rightButton, alt)));
        const double v = noRule.slider.getValue();
        EXPECT_GE (v, 0.0);
        EXPECT_LE (v, 10.0);
        outside += (v < 2.0 || v > 3.0) ? 1 : 0;
    }
    // A uniform draw from 0 to 10 misses the span from 2 to 3 nine times in ten, about 36 of 40,
    // so asking for more than 20 leaves wide room for chance.
    EXPECT_GT (outside, 20);
}

TEST (RandomizableSlider, TypedTextIsArithmeticWithUnitsOrGoesToTheFrameworkUnchanged)
{
    qsRandomizableSlider slider;
    slider.setRange (20.0, 20000.0);
    slider.setValue (440.0);
    slider.textFromValueFunction = [] (double v) { return juce::String (v, 0) + " Hz"; };
    juce::String handedOn;
    // Stands in for the framework's parser: it notes the text it gets and returns 123, a number
    // none of the typed sums gives.
    slider.valueFromTextFunction = [&] (const juce::String& text)
    {
        handedOn = text;
        return 123.0;
    };
    struct Case
    {
        const char* typed;
        double value;
        const char* framework; // what the framework parser received; empty when it was not asked
    };
    // A bare sum is worked out on the spot, even to 6, below the slider's minimum of 20. A plain
    // number is passed on as typed. With Hz or kHz the sum is replaced by its result and the unit
    // is kept, so the parser still scales it; with ms the text goes on untouched.
    const Case cases[] = {
        {"2*3", 6.0, ""},
        {"-3", 123.0, "-3"},
        {"3", 123.0, "3"},
        {"1+1 kHz", 123.0, "2.000000000 kHz"},
        {"(100+100) Hz", 123.0, "200.000000000 Hz"},
        {"1+1 ms", 123.0, "1+1 ms"},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so that empty text means the parser was not asked.
        handedOn.clear();
        EXPECT_EQ (slider.getValueFromText (c.typed), c.value) << c.typed;
        EXPECT_EQ (handedOn, juce::String (c.framework)) << c.typed;
    }
}

TEST (RandomizableSlider, ShiftDragMovesATenthAsFarAndDoubleClickRestoresTheDefault)
{
    // Builds a new slider per drag, so both start from 100 and differ by the modifier alone.
    const auto dragBy = [] (int modifiers)
    {
        qsRandomizableSlider slider;
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setMouseDragSensitivity (200);
        slider.setRange (0.0, 200.0);
        slider.setValue (100.0);
        slider.setSize (100, 90);
        qs::test::dragThrough (slider, {50.0f, 50.0f}, {{50.0f, 40.0f}, {50.0f, 10.0f}},
                               with (leftButton, modifiers));
        return slider.getValue() - 100.0;
    };
    const double plain = dragBy (0), fine = dragBy (shift);
    // Keeps the ratio below meaningful, since a drag that barely moved would make the division
    // worthless.
    ASSERT_GT (plain, 10.0);
    EXPECT_NEAR (fine / plain, 0.1, 0.03);

    qsRandomizableSlider slider;
    slider.setRange (0.0, 10.0);
    slider.defaultValue = 2.5;
    slider.setValue (7.0);
    // A double click with the right button must leave the value alone.
    slider.mouseDoubleClick (mouseEventAt (slider, {5.0f, 5.0f}, rightButton, 2));
    EXPECT_EQ (slider.getValue(), 7.0);
    slider.mouseDoubleClick (mouseEventAt (slider, {5.0f, 5.0f}, leftButton, 2));
    EXPECT_EQ (slider.getValue(), 2.5);
}

TEST (RandomizableSlider, PublishesTheSupportFlagsAlwaysAndTheManagerFlagsOnceBound)
{
    qsRandomizationManager manager;
    manager.setChangeNotificationsEnabled (false);
    manager.setModRandomizable ("gain", false);
    qsRandomizableSlider slider;
    slider.modulationSupported = false;
    slider.updateProperties();
    EXPECT_FALSE ((bool)slider.getProperties()["modulationSupported"]);
    EXPECT_TRUE ((bool)slider.getProperties()["randomizationSupported"]);
    // Without a manager there is no flag to show, so the property is absent rather than false.
    EXPECT_FALSE (slider.getProperties().contains ("randomizable"));
    slider.randomizationManager = &manager;
    // Publishes the flags by itself, including the one switched off before the slider was bound.
    slider.setParameterId ("gain");
    EXPECT_TRUE ((bool)slider.getProperties()["randomizable"]);
    EXPECT_FALSE ((bool)slider.getProperties()["modRandomizable"]);
}

TEST (SkewMapping, MapsBothWaysWithAndWithoutSkew)
{
    struct Case
    {
        double min, max, skew, value, proportion;
    };
    // The proportion is the position in the range raised to the skew: 25 of 100 with skew 0.5
    // gives the root of 0.25, which is 0.5. A skew of 0 behaves like 1, values outside the range
    // stop at 0 or 1, and an empty range gives 0 instead of dividing by zero.
    const Case cases[] = {
        {0.0, 10.0, 1.0, 2.5, 0.25},   {0.0, 10.0, 0.0, 2.5, 0.25},  {0.0, 100.0, 0.5, 25.0, 0.5},
        {0.0, 100.0, 2.0, 50.0, 0.25}, {10.0, 20.0, 1.0, 30.0, 1.0}, {10.0, 20.0, 1.0, 0.0, 0.0},
        {5.0, 5.0, 1.0, 5.0, 0.0},
    };
    for (const auto& c : cases)
    {
        const auto mapping = qs::gui::makeSkewMapping (c.min, c.max, c.skew);
        EXPECT_NEAR (mapping.toProportion (c.value), c.proportion, 1e-12)
            << c.min << ".." << c.max << " " << c.value;
        // The way back is tested for values inside a real range, because a clamped value can't be
        // recovered from its proportion.
        if (c.max > c.min && c.value >= c.min && c.value <= c.max)
        {
            EXPECT_NEAR (mapping.fromProportion (c.proportion), c.value, 1e-9);
        }
    }
    EXPECT_EQ (qs::gui::makeSkewMapping (0.0, 10.0, 1.0).fromProportion (1.5), 10.0);
}

TEST (ScaleChoices, MapTheSettingsChoicesToFactorsAndPercents)
{
    // Choices 1 to 6 have a factor. 0 and 7, on either side of them, give -1 and a percentage of
    // 0, so callers must check before scaling by the result.
    const std::pair<int, std::pair<float, int>> table[] = {
        {0, {-1.0f, 0}},   {1, {0.5f, 50}},  {2, {0.75f, 75}}, {3, {1.0f, 100}},
        {4, {1.25f, 125}}, {5, {1.5f, 150}}, {6, {2.0f, 200}}, {7, {-1.0f, 0}},
    };
    for (const auto& [choice, expected] : table)
    {
        EXPECT_EQ (qs::gui::scaleFactorForChoice (choice), expected.first) << choice;
        EXPECT_EQ (qs::gui::scalePercentForChoice (choice), expected.second) << choice;
    }
}

TEST (RandomizableButton, RightClickTogglesTheMarkAndItsReleaseDoesNotClick)
{
    qsRandomizationManager manager;
    manager.setChangeNotificationsEnabled (false);
    qsRandomizableButton button;
    button.setSize (80, 24);
    // Makes a stray click visible: if the release of the right button counted as one, the toggle
    // state would change.
    button.setClickingTogglesState (true);
    button.randomizationManager = &manager;
    button.setParameterId ("gateEnabled");
    EXPECT_TRUE ((bool)button.getProperties()["randomizable"]);

    button.mouseDown (mouseEventAt (button, {10.0f, 10.0f}, rightButton));
    button.mouseUp (mouseEventAt (button, {10.0f, 10.0f}, rightButton));
    EXPECT_FALSE (manager.isRandomizable ("gateEnabled"));
    EXPECT_FALSE ((bool)button.getProperties()["randomizable"]);
    EXPECT_FALSE (button.getToggleState());

    button.defaultValue = true;
    button.mouseDoubleClick (mouseEventAt (button, {10.0f, 10.0f}, rightButton, 2));
    EXPECT_FALSE (button.getToggleState());
    button.mouseDoubleClick (mouseEventAt (button, {10.0f, 10.0f}, leftButton, 2));
    EXPECT_TRUE (button.getToggleState());
}

TEST (RandomizableToggleButton, TickShowsTheMarkAndTheIdBecomesTheComponentId)
{
    qsRandomizationManager manager;
    manager.setChangeNotificationsEnabled (false);
    qs::gui::RandomizableToggleButton button;
    const juce::Colour cyan (0xFF00FFFF), white (0xFFFFFFFF);
    // Already has the colour of a marked control before any manager is bound.
    EXPECT_EQ (button.findColour (juce::ToggleButton::tickDisabledColourId), cyan);
    button.randomizationManager = &manager;
    button.setParameterId ("lfoSync");
    EXPECT_EQ (button.getComponentID(), "lfoSync");
    button.mouseDown (mouseEventAt (button, {5.0f, 5.0f}, rightButton));
    EXPECT_EQ (button.findColour (juce::ToggleButton::tickDisabledColourId), white);
    // Here alt doesn't change the meaning of a right-click: the mark is switched back on, whereas
    // on the slider the same click draws a value.
    button.mouseDown (mouseEventAt (button, {5.0f, 5.0f}, with (rightButton, alt)));
    EXPECT_EQ (button.findColour (juce::ToggleButton::tickDisabledColourId), cyan);
    EXPECT_TRUE (manager.isRandomizable ("lfoSync"));
}

TEST (RandomizableControls, TheControllerRefreshesTheirMarksAndInitialisesThem)
{
    // Change notifications stay on here, unlike in the other tests, because the refresh of the
    // controls depends on them.
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsRandomizableSlider slider;
    slider.setRange (0.0, 10.0);
    slider.defaultValue = 2.0;
    slider.setValue (7.0);
    slider.randomizationManager = &manager;
    slider.setParameterId ("compRatio");
    slider.groups = {"dynamics"};
    qsRandomizableButton button;
    button.randomizationManager = &manager;
    button.setParameterId ("compEnabled");
    button.groups = {"dynamics"};
    button.defaultValue = true;
    controller.registerSlider (&slider);
    controller.registerButton (&button);

    manager.setModRandomizable ("compRatio", false);
    EXPECT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return !(bool)slider.getProperties()["modRandomizable"]; }));
    // Puts the registered controls of the named group back to their defaults: the slider goes from
    // 7 to 2 and the button turns on.
    controller.initialize ({"dynamics"});
    EXPECT_EQ (slider.getValue(), 2.0);
    EXPECT_TRUE (button.getToggleState());
}

TEST (SliderTextBoxLabel, PaintsNothingWhileItsColoursAreTransparent)
{
    qsCustomLookAndFeel laf;
    qsRandomizableSlider slider;
    slider.setLookAndFeel (&laf);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    slider.setSize (100, 90);
    juce::Label* box = nullptr;
    // The text box is a child that the slider makes with its look and feel, so it has to be found
    // by type, after the style and size are set.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<SliderTextBoxLabel*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    const auto render = [&] { return qs::test::renderComponent (*box); };
    EXPECT_EQ (qs::test::countInkedPixels (render()), 0);
    // The box had its text all along; giving that text a visible colour is enough to make it
    // paint.
    box->setColour (juce::Label::textColourId, juce::Colours::white);
    EXPECT_GT (qs::test::countInkedPixels (render()), 0);
    slider.setLookAndFeel (nullptr);
}
