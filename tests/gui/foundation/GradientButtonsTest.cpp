/*
 * Drives a gradient button and a randomization button with synthetic mouse input and checks the
 * amounts, clicks, slider values and pixels that result. Most tests call the mouse handlers or
 * perform() directly, so they need no window. The last one puts a real window on the desktop and
 * sends events through its peer, because the held bar and the guide line depend on live mouse
 * state. Each test builds its own components, but the desktop's mouse pointer is shared with
 * whatever else runs on that display.
 */
#include <gtest/gtest.h>

#include "gui/foundation/qsGradientButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

using qs::test::leftButton;
using qs::test::mouseEventAt;
using qs::test::rightButton;

TEST (GradientButton, APressTurnsItsPositionIntoAnAmount)
{
    qsGradientButton button ("rnd");
    button.setSize (200, 24);
    std::vector<float> amounts;
    button.setOnClick ([&] (float a) { amounts.push_back (a); });
    // The amount is x divided by the width, limited to 0..1: 150 / 200 gives 0.75, 199 / 200 gives
    // 0.995, and 260 / 200 would be 1.3 but is reported as 1.
    for (const float x : {0.0f, 150.0f, 199.0f, 260.0f})
        button.mouseDown (mouseEventAt (button, {x, 10.0f}, leftButton));
    // Stops the test on a wrong count, since the lines below index amounts directly.
    ASSERT_EQ (amounts.size(), 4u);
    EXPECT_EQ (amounts[0], 0.0f);
    EXPECT_FLOAT_EQ (amounts[1], 0.75f);
    EXPECT_FLOAT_EQ (amounts[2], 0.995f);
    EXPECT_EQ (amounts[3], 1.0f);
    EXPECT_EQ (button.lastAmount, 1.0f);

    amounts.clear();
    button.mouseDown (mouseEventAt (button, {50.0f, 10.0f}, rightButton));
    button.mouseDown (
        mouseEventAt (button, {50.0f, 10.0f}, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier)));
    EXPECT_TRUE (amounts.empty()) << "right and middle presses never call";

    button.mouseDown (mouseEventAt (button, {100.0f, 10.0f}, leftButton, 1));
    button.mouseDown (mouseEventAt (button, {100.0f, 10.0f}, leftButton, 2));
    EXPECT_EQ (amounts.size(), 2u) << "a double-click counts each press";

    // No setSize here: a new component is 0 by 0, so x / width would have no meaningful value.
    qsGradientButton empty ("rnd");
    int calls = 0;
    empty.setOnClick ([&] (float) { ++calls; });
    empty.mouseDown (mouseEventAt (empty, {0.0f, 0.0f}, leftButton));
    EXPECT_EQ (calls, 0) << "a button of width 0 calls nothing";
}

TEST (RandomizationButton, RightClickNeitherPressesNorClicks)
{
    qsRandomizationButton button ("r");
    button.setSize (24, 24);
    struct Counter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } counter;
    button.addListener (&counter);
    button.mouseDown (mouseEventAt (button, {5.0f, 5.0f}, rightButton));
    EXPECT_FALSE (button.isDown());
    button.mouseUp (mouseEventAt (button, {5.0f, 5.0f}, rightButton));
    EXPECT_EQ (counter.clicks, 0);
    button.triggerClick();
    // counter is declared after button and so destroyed first; it has to be detached while both
    // still exist.
    button.removeListener (&counter);
}

TEST (RandomizationButton, AClickRandomisesItsGroupsThroughTheControllerOnly)
{
    qsRandomizationManager manager;
    manager.setChangeNotificationsEnabled (false);
    qsRandomizationController controller{manager};
    qsRandomizableSlider threshold, elsewhere;
    for (auto* s : {&threshold, &elsewhere})
    {
        // The range must come before the value, because a slider limits its value to the current
        // range and 500 would not survive the default one.
        s->setRange (0.0, 1000.0);
        s->setValue (500.0, juce::dontSendNotification);
        s->randomizationManager = &manager;
        s->setVisible (true); // hidden controls take no part
        controller.registerSlider (s);
    }
    threshold.setParameterId ("gateThreshold");
    threshold.groups = {"denoise"};
    elsewhere.setParameterId ("toneBass");
    elsewhere.groups = {"tone"};

    qsRandomizationButton button ("r");
    button.perform();
    EXPECT_EQ (threshold.getValue(), 500.0) << "without a controller nothing happens";
    button.controller = &controller;
    button.perform();
    EXPECT_EQ (threshold.getValue(), 500.0) << "without groups nothing happens";
    button.groups = {"denoise"};
    int changes = 0;
    for (int i = 0; i < 5; ++i)
    {
        button.perform();
        // The slider is not reset between rounds, so this counts rounds that end away from 500,
        // not separate changes. Several rounds are run because a single random draw may leave the
        // value where it was.
        changes += threshold.getValue() != 500.0 ? 1 : 0;
    }
    EXPECT_GT (changes, 0);
    EXPECT_EQ (elsewhere.getValue(), 500.0) << "another group is left alone";
}

TEST (GradientButton, TheChosenAmountShowsAsABarOnlyWhileHeld)
{
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (60, 60, 220, 44);
    window.addToDesktop (0);
    window.setVisible (true);
    qsGradientButton button ("rnd");
    window.addAndMakeVisible (button);
    button.setBounds (10, 10, 200, 24);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto send = [&] (float x, juce::ModifierKeys mods)
    {
        // The peer takes window coordinates. With the button at (10, 10), adding 10 to x and using
        // y = 22 lands on (x, 12) inside the button.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, {10.0f + x, 22.0f}, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    const auto pixelAt = [&] (int x) { return qs::test::renderComponent (button).getPixelAt (x, 12); };
    send (50.0f, {});
    // The same position with the left button now down makes this a press: 50 / 200 = 0.25, so the
    // bar covers x from 0 to about 50. Columns 25 and 48 fall inside it and 120 outside.
    send (50.0f, leftButton);
    EXPECT_FLOAT_EQ (button.lastAmount, 0.25f);
    EXPECT_EQ (pixelAt (25), button.fillColour) << "a quarter of the width is filled while held";
    EXPECT_EQ (pixelAt (48), button.fillColour);
    EXPECT_EQ (pixelAt (120), button.bodyColour);
    // Modifiers without a mouse button, following a press, are what the peer treats as the
    // release.
    send (50.0f, {});
    EXPECT_EQ (pixelAt (25), button.bodyColour) << "gone after the release";
    // The guide line reads the pointer itself: move it there, as the windowing system would. Other
    // tests on the same display may move the shared pointer meanwhile, so this is retried.
    const auto screen = button.localPointToGlobal (juce::Point<float> (150.0f, 12.0f));
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [&]
        {
            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (screen);
            if (juce::Desktop::getMousePosition().toFloat().getDistanceFrom (screen) >= 1.0f)
                return false;
            send (150.0f, {});
            return pixelAt (150) == button.fillColour;
        }))
        << "the guide line follows the pointer";
    // A bar reaching to 150 would fill this column too, so the body colour here shows that only a
    // thin line is drawn.
    EXPECT_EQ (pixelAt (149), button.bodyColour);
    // button is detached before the window leaves the desktop, as it is a local owned by the test
    // and not by window.
    window.removeAllChildren();
    window.removeFromDesktop();
}
