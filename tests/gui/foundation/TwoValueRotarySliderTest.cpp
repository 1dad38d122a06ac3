/*
 * Drives a two-value rotary slider through its setters, simulated mouse events and a parameter
 * attachment, and checks the values, texts and callbacks that result. The tests build a Dial,
 * which joins the slider to its look and counts callbacks, and they turn values into handle
 * positions so that a press lands on the wanted handle. The last setter argument decides about
 * callbacks: 0 sets silently and prepares a state, 3 notifies and is what gets counted. The
 * attachment test needs the message loop pumped before a parameter change made on another thread
 * reaches the slider.
 */
#include <gtest/gtest.h>

#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationManager.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"

#include <thread>

using qs::gui::TwoValueRotarySlider;
using qs::test::leftButton;
using qs::test::mouseEventAt;
using qs::test::rightButton;
using Part = TwoValueRotarySlider::ValuePart;

namespace
{
// Keeps the slider at a fixed 100 by 90 pixels, because several tests pass literal mouse positions
// and expect the strip at y 70 to 90. The look is declared before the slider, so it is built first
// and destroyed last.
struct Dial
{
    Dial()
    {
        slider.setLookAndFeel (&laf);
        slider.setSize (100, 90);
        slider.onValuesChange = [this] { ++valueCalls; };
        slider.onMidChange = [this] { ++midCalls; };
    }
    ~Dial() { slider.setLookAndFeel (nullptr); }

    // Converts a value to its angle and then to a point on the ring, so a mouse event aimed at a
    // value follows the slider's current range instead of fixed coordinates.
    juce::Point<float> handle (double value) { return slider.ringPoint (slider.valueToAngle (value)); }

    qsCustomLookAndFeel laf;
    TwoValueRotarySlider slider;
    int valueCalls = 0, midCalls = 0;
};
} // namespace

TEST (TwoValueRotarySlider, SettersKeepTheOrderAndNotifyOnlyOnChange)
{
    struct Case
    {
        const char* what;
        bool linked;
        double low, high;
        int which; // 0 low, 1 high, 2 both
        double a, b;
        double lowAfter, highAfter;
        int calls;
    };
    // In the first row low is set to 7, above high 5, so the pair is stored as 5 and 7 with one
    // callback. Linked values stop at the centre instead of swapping: low -4 set to 3 ends at 0
    // while high stays at 4.
    const Case cases[] = {
        {"low above high swaps", false, 2, 5, 0, 7, 0, 5, 7, 1},
        {"high below low swaps", false, 2, 5, 1, 1, 0, 1, 2, 1},
        {"both reversed swap", false, 2, 5, 2, 8, 3, 3, 8, 1},
        {"unchanged sends nothing", false, 2, 5, 0, 2, 0, 2, 5, 0},
        {"clamped into the range", false, 2, 5, 1, 50, 0, 2, 10, 1},
        {"linked low cannot pass the centre", true, -4, 4, 0, 3, 0, 0, 4, 1},
        {"linked high cannot pass the centre", true, -4, 4, 1, -2, 0, -4, 0, 1},
    };
    for (const auto& c : cases)
    {
        Dial d;
        d.slider.setRange (c.linked ? -10.0 : 0.0, 10.0, 0.0, 1.0);
        if (c.linked)
            d.slider.setLinked (0.0, 5.0);
        d.slider.setLowAndHighValues (c.low, c.high, 0);
        if (c.which == 0)
            d.slider.setLowValue (c.a, 3);
        else if (c.which == 1)
            d.slider.setHighValue (c.a, 3);
        else
            d.slider.setLowAndHighValues (c.a, c.b, 3);
        EXPECT_EQ (d.slider.lowValue, c.lowAfter) << c.what;
        EXPECT_EQ (d.slider.highValue, c.highAfter) << c.what;
        EXPECT_EQ (d.valueCalls, c.calls) << c.what;
    }
}

TEST (TwoValueRotarySlider, ThirdValueStaysBetweenAndLinkedSpreadIsLimited)
{
    Dial d;
    d.slider.setRange (0.0, 100.0, 0.0, 1.0);
    d.slider.enableMid();
    d.slider.setLowAndHighValues (20, 80, 0);
    d.slider.setMidValue (50, 0);
    // High falls from 80 to 30 with notification, which leaves the third value 50 outside 20 to 30
    // and pulls it to 30.
    d.slider.setHighValue (30, 3);
    EXPECT_EQ (d.slider.midValue, 30.0) << "a notified cutoff change pulls the third value between";
    EXPECT_EQ (d.midCalls, 1);
    d.slider.setMidValue (95, 0);
    EXPECT_EQ (d.slider.midValue, 95.0) << "set directly it is only limited to the range";

    Dial linked;
    linked.slider.setRange (-50.0, 50.0, 10.0, 1.0);
    linked.slider.setLinked (0.0, 30.0);
    linked.slider.setMidValue (44, 3);
    EXPECT_EQ (linked.slider.midValue, 30.0);
    linked.slider.setMidValue (14, 3);
    EXPECT_EQ (linked.slider.midValue, 10.0) << "rounded to the interval";
}

TEST (TwoValueRotarySlider, DragsEscapeSnappingOnlyWhenMovingMoreThanOnePixel)
{
    // Presses the low handle, sends three upward drag events of the given size and returns the low
    // value. All drag events carry the press position as their origin, so the two calls differ
    // only in the step between events.
    const auto dragLowBy = [] (float pixelsPerEvent)
    {
        Dial d;
        d.slider.setRange (0.0, 1000.0, 100.0, 1.0);
        d.slider.setLowAndHighValues (0.0, 1000.0, 0);
        const auto start = d.handle (0.0);
        d.slider.mouseDown (mouseEventAt (d.slider, start, leftButton));
        EXPECT_EQ (d.slider.draggedValue, Part::low);
        auto p = start;
        for (int i = 0; i < 3; ++i)
        {
            p.y -= pixelsPerEvent;
            d.slider.mouseDrag (mouseEventAt (d.slider, p, leftButton, 1, true, start));
        }
        d.slider.mouseUp (mouseEventAt (d.slider, p, leftButton));
        EXPECT_EQ (d.slider.draggedValue, Part::none);
        return d.slider.lowValue;
    };
    // Each event of 2 pixels advances a whole interval of 100, so three give 300. Events of 1
    // pixel are rounded back to the value they started from, so even three in a row leave 0.
    EXPECT_EQ (dragLowBy (2.0f), 300.0) << "one step per event";
    EXPECT_EQ (dragLowBy (1.0f), 0.0);
}

// The strip reads the value a drag moves, at every step and after the release, whatever the mouse
// hovered before the press and when the dragged value passes the other one (the crossover's split).
TEST (TwoValueRotarySlider, TheStripReadsTheValueADragMoves)
{
    struct Case
    {
        const char* what;
        double hovered, pressed; // values whose handles the mouse moves over and then presses
        float dy;                // per drag event, upwards positive
        int steps;
        Part movedAtEnd;
    };
    const Case cases[] = {
        {"hovered low, drags the high", 333.0, 4000.0, 6.0f, 8, Part::high},
        {"hovered high, drags the low", 4000.0, 333.0, -6.0f, 8, Part::low},
        {"the low dragged past the high", 333.0, 333.0, 8.0f, 14, Part::high},
        {"the high dragged below the low", 4000.0, 4000.0, -8.0f, 14, Part::low},
    };
    for (const auto& c : cases)
    {
        Dial d;
        d.slider.setRange (20.0, 22000.0, 1.0, 0.3);
        d.slider.suffix = " Hz";
        d.slider.decimals = 0;
        d.slider.setLowAndHighValues (333.0, 4000.0, 0);
        // An event without buttons only hovers, so the strip may already show this handle's value
        // before the press picks another.
        d.slider.mouseMove (mouseEventAt (d.slider, d.handle (c.hovered), {}));
        auto p = d.handle (c.pressed);
        const auto start = p;
        d.slider.mouseDown (mouseEventAt (d.slider, p, leftButton));
        for (int i = 0; i < c.steps; ++i)
        {
            const auto low = d.slider.lowValue, high = d.slider.highValue;
            p.y -= c.dy;
            d.slider.mouseDrag (mouseEventAt (d.slider, p, leftButton, 1, true, start));
            const bool lowMoved = d.slider.lowValue != low, highMoved = d.slider.highValue != high;
            if (!lowMoved && !highMoved)
                continue;
            // A swap moves both: the one shown is the one that left the other's place.
            const auto moved = lowMoved && highMoved ? (d.slider.lowValue == high ? Part::high : Part::low)
                               : lowMoved            ? Part::low
                                                     : Part::high;
            // When low 333 is dragged past 4000, low becomes the old high 4000 and the dragged
            // value goes on as high, so the strip must read highValue.
            const auto value = moved == Part::high ? d.slider.highValue : d.slider.lowValue;
            EXPECT_EQ (d.slider.getShownPart(), moved) << c.what << ", step " << i;
            EXPECT_EQ (d.slider.getStripText(), d.slider.formatValue (value, false))
                << c.what << ", step " << i;
        }
        d.slider.mouseUp (mouseEventAt (d.slider, p, leftButton));
        EXPECT_EQ (d.slider.getShownPart(), c.movedAtEnd) << c.what << ", after the release";
        // The value that was not dragged ends in the other slot after a crossing: with low dragged
        // past high, lowValue holds the 4000 that used to be high. Both starting values are
        // therefore accepted.
        const auto unmoved = c.movedAtEnd == Part::high ? d.slider.lowValue : d.slider.highValue;
        EXPECT_TRUE (unmoved == 333.0 || unmoved == 4000.0) << c.what << ": the other keeps its value";
    }
}

TEST (TwoValueRotarySlider, WheelTurnsByFivePercentOfTheArcPerUnit)
{
    Dial d;
    d.slider.setRange (0.0, 4.68, 0.0, 1.0); // one value unit per radian
    d.slider.setLowAndHighValues (1.0, 4.0, 0);
    juce::MouseWheelDetails wheel{};
    // A positive deltaX turns the value down. The handle under the mouse picks which value turns,
    // here high: 0.5 x 4.68 x 0.05 = 0.117, so 4.0 becomes 3.883.
    wheel.deltaX = 0.5f;
    d.slider.mouseWheelMove (mouseEventAt (d.slider, d.handle (4.0), {}), wheel);
    EXPECT_NEAR (d.slider.highValue, 4.0 - 0.5 * 4.68 * 0.05, 1e-5);
    EXPECT_EQ (d.slider.lowValue, 1.0);
}

TEST (TwoValueRotarySlider, StripTextsAndLabelRegions)
{
    Dial d;
    d.slider.setRange (-1.0, 1.0, 0.0, 1.0);
    d.slider.suffix = " st";
    EXPECT_EQ (d.slider.formatValue (-0.04, false), "0.0 st")
        << "no minus sign on a value that rounds to zero";
    EXPECT_EQ (d.slider.formatValue (-0.06, false), "-0.1 st");
    // The custom formatter replaces only the number of the third value, chosen by the second
    // argument of formatValue; the suffix is still appended.
    d.slider.midValueFormatter = [] (double v) { return "~" + juce::String (v, 2); };
    EXPECT_EQ (d.slider.formatValue (0.5, true), "~0.50 st");
    d.slider.setName ("Range");
    EXPECT_EQ (d.slider.getStripText(), "Range");
    EXPECT_TRUE (d.slider.getName().isEmpty()) << "the component's own name is left alone";

    const auto strip = d.slider.getStripBounds();
    EXPECT_EQ (strip, juce::Rectangle<int> (0, 70, 100, 20));
    const int y = strip.getCentreY();
    EXPECT_EQ (d.slider.labelAt ({10, y}), Part::low);
    EXPECT_EQ (d.slider.labelAt ({50, y}), Part::high) << "halves without a third value";
    EXPECT_EQ (d.slider.labelAt ({50, 10}), Part::none);
    d.slider.enableMid();
    EXPECT_EQ (d.slider.labelAt ({50, y}), Part::mid);
    EXPECT_EQ (d.slider.labelAt ({90, y}), Part::high);
}

TEST (TwoValueRotarySlider, TheLinkedMidLabelEditsTheSpread)
{
    Dial d;
    d.slider.setRange (-100.0, 100.0, 0.0, 1.0);
    d.slider.setLinked (0.0, 50.0);
    d.slider.setMidValue (20.0, 0);
    d.slider.mouseDown (mouseEventAt (d.slider, {50.0f, 80.0f}, leftButton));
    auto& label = d.slider.getEditLabel (Part::mid);
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (label.getText(), "20.0");
    EXPECT_TRUE (d.slider.getStripText().isEmpty()) << "no strip text while a label shows";
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "20.0");
    label.getCurrentTextEditor()->setText ("10+5", false);
    // False keeps the typed text instead of discarding it. The expression 10+5 is evaluated to 15,
    // within the spread limit of 50, and committed with one callback; the earlier silent 20.0 was
    // not counted.
    label.hideEditor (false);
    EXPECT_FALSE (label.isVisible());
    EXPECT_EQ (d.slider.midValue, 15.0);
    EXPECT_EQ (d.midCalls, 1);
}

TEST (TwoValueRotarySlider, RightClicksToggleFlagsAndDoubleClicksRestoreDefaults)
{
    Dial d;
    qsRandomizationManager manager;
    manager.setChangeNotificationsEnabled (false);
    d.slider.randomizationManager = &manager;
    d.slider.setParameterId ("flangerMinDelay");
    // With the rings not split, a right press turns off the randomizable flag and leaves the
    // modulation flag on. Once they are split, a press on the same point turns off the modulation
    // flag.
    d.laf.splitRings = false;
    d.slider.mouseDown (mouseEventAt (d.slider, {90.0f, 30.0f}, rightButton));
    EXPECT_FALSE (manager.isRandomizable ("flangerMinDelay"));
    EXPECT_TRUE (manager.isModRandomizable ("flangerMinDelay"));
    EXPECT_FALSE ((bool)d.slider.getProperties()["randomizable"]);
    d.laf.splitRings = true;
    d.slider.mouseDown (mouseEventAt (d.slider, {90.0f, 30.0f}, rightButton));
    EXPECT_FALSE (manager.isModRandomizable ("flangerMinDelay"));

    d.slider.setLowAndHighValues (0.3, 0.6, 0);
    d.slider.defaultLow = 0.1;
    d.slider.defaultHigh = 0.9;
    d.slider.mouseDoubleClick (mouseEventAt (d.slider, {50.0f, 30.0f}, rightButton, 2));
    EXPECT_EQ (d.slider.lowValue, 0.3);
    d.slider.mouseDoubleClick (mouseEventAt (d.slider, {50.0f, 30.0f}, leftButton, 2));
    EXPECT_EQ (d.slider.lowValue, 0.1);
    EXPECT_EQ (d.slider.highValue, 0.9);

    // Right presses with Alt have no fixed result to compare, so twenty of them are checked only
    // for what must hold afterwards: low not above high, and both within the default range 0 to 1.
    for (int i = 0; i < 20; ++i)
    {
        d.slider.mouseDown (mouseEventAt (d.slider, {50.0f, 30.0f},
                                          qs::test::with (rightButton, juce::ModifierKeys::altModifier)));
        EXPECT_LE (d.slider.lowValue, d.slider.highValue);
        EXPECT_GE (d.slider.lowValue, 0.0);
        EXPECT_LE (d.slider.highValue, 1.0);
    }
}

TEST (TwoValueRotarySliderAttachment, AudioThreadChangesArriveLaterAndAreNotWrittenBack)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeFloatParameter ("hpf", 20.0f, 20000.0f, 20.0f));
    layout.add (qs::test::makeFloatParameter ("lpf", 20.0f, 20000.0f, 20000.0f));
    layout.add (qs::test::makeFloatParameter ("peak", 20.0f, 20000.0f, 1000.0f));
    qs::test::ParameterTreeHolder holder (std::move (layout));
    auto& tree = holder.tree();
    Dial d;
    // Binding copies the parameters' values into the slider and turns on its third value, as the
    // checks below show. It is held by pointer so that the test can end it before the tree goes.
    auto attachment = std::make_unique<qs::gui::TwoValueRotarySliderAttachment> (tree, "hpf", "lpf", "peak",
                                                                                 d.slider, false);
    ASSERT_TRUE (attachment->isBound());
    EXPECT_EQ (d.slider.lowValue, 20.0);
    EXPECT_EQ (d.slider.highValue, 20000.0);
    EXPECT_TRUE (d.slider.hasMid);
    EXPECT_EQ (d.slider.midValue, 1000.0);

    struct Writes : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++count; }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<int> count{0};
    } writes;
    auto* lpf = tree.getParameter ("lpf");
    // Listens to lpf while the thread changes hpf, so a nonzero count would mean that the slider's
    // update had sent a value to the other parameter.
    lpf->addListener (&writes);

    auto* hpf = tree.getParameter ("hpf");
    std::thread audio ([hpf] { hpf->setValueNotifyingHost (hpf->convertTo0to1 (500.0f)); });
    // Joining first proves that the write is complete, so the old value 20 below can only mean
    // that the update is waiting for the message loop.
    audio.join();
    EXPECT_EQ (d.slider.lowValue, 20.0) << "nothing reaches the slider on the audio thread";
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return std::abs (d.slider.lowValue - 500.0) < 0.5; }));
    EXPECT_EQ (writes.count.load(), 0) << "the update is not written back";
    EXPECT_EQ (d.valueCalls, 0) << "the attachment replaced the slider's callback";

    d.slider.setHighValue (8000.0, 3);
    EXPECT_NEAR (lpf->convertFrom0to1 (lpf->getValue()), 8000.0f, 1.0f);
    EXPECT_EQ (writes.count.load(), 1);
    d.slider.setMidValue (2000.0, 3);
    auto* peak = tree.getParameter ("peak");
    EXPECT_NEAR (peak->convertFrom0to1 (peak->getValue()), 2000.0f, 1.0f);
    // writes is a local object, so it must be unregistered before it goes out of scope and while
    // the parameter still exists.
    lpf->removeListener (&writes);
    attachment.reset();

    TwoValueRotarySlider loose;
    // One unknown parameter is enough to leave the attachment unbound, and the slider then keeps
    // its default maximum of 1 instead of the 20000 of hpf.
    qs::gui::TwoValueRotarySliderAttachment inert (tree, "hpf", "missing", "", loose, false);
    EXPECT_FALSE (inert.isBound());
    EXPECT_EQ (loose.maximum, 1.0);
}
