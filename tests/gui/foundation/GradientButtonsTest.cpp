#include <gtest/gtest.h>

#include "gui/foundation/qsGradientButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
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
    for (const float x : {0.0f, 150.0f, 199.0f, 260.0f})
        button.mouseDown (mouseEventAt (button, {x, 10.0f}, leftButton));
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
        changes += threshold.getValue() != 500.0 ? 1 : 0;
    }
    EXPECT_GT (changes, 0);
    EXPECT_EQ (elsewhere.getValue(), 500.0) << "another group is left alone";
}
