#include <gtest/gtest.h>

#include "gui/foundation/qsComboBox.h"
#include "modulation/qsRandomizationManager.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ScopedRandomizationDistribution.h"

using qs::test::leftButton;
using qs::test::mouseEventAt;
using qs::test::rightButton;

namespace
{
juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails details{};
    details.deltaY = deltaY;
    return details;
}

struct Box
{
    explicit Box (int items = 20)
    {
        for (int i = 1; i <= items; ++i)
            box.addItem ("Item " + juce::String (i), i);
        box.setSize (120, 24);
        box.onChange = [this] { ++changes; };
    }
    void wheelDown() { box.mouseWheelMove (mouseEventAt (box, {5.0f, 5.0f}, {}), wheel (-1.0f)); }
    // Lets the rate limit pass, as if 100 ms had gone by.
    void waitOut()
    {
        box.lastWheelStepTime = juce::Time::getMillisecondCounter() - qsComboBox::wheelStepIntervalMs;
    }

    qsRandomizableComboBox box;
    int changes = 0;
};
} // namespace

TEST (ComboBox, WheelStepsOneItemPerEventAtMostEveryHundredMilliseconds)
{
    Box b;
    b.box.setSelectedId (1, juce::dontSendNotification);
    b.waitOut();
    for (int i = 0; i < 20; ++i)
        b.wheelDown();
    EXPECT_EQ (b.box.getSelectedId(), 2) << "a burst of wheel events steps once";

    for (int i = 0; i < 10; ++i)
    {
        b.waitOut();
        b.wheelDown();
    }
    EXPECT_EQ (b.box.getSelectedId(), 12);
    b.waitOut();
    b.box.mouseWheelMove (mouseEventAt (b.box, {5.0f, 5.0f}, {}), wheel (1.0f));
    EXPECT_EQ (b.box.getSelectedId(), 11) << "wheel up steps back";
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return b.changes > 0; }));
}

TEST (ComboBox, WheelOnTheLastItemOrAnEmptyBoxChangesAndSendsNothing)
{
    Box b (3);
    b.box.setSelectedId (3, juce::dontSendNotification);
    b.waitOut();
    b.wheelDown();
    EXPECT_EQ (b.box.getSelectedId(), 3);
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (b.changes, 0);

    Box empty (0);
    empty.waitOut();
    const auto before = empty.box.lastWheelStepTime;
    empty.wheelDown();
    EXPECT_EQ (empty.box.lastWheelStepTime, before) << "an empty box swallows the event without stepping";
    empty.box.mouseWheelMove (mouseEventAt (empty.box, {5.0f, 5.0f}, {}), wheel (0.0f));
}

TEST (ComboBox, ReannouncingPopupTicksTheCurrentItemAndReportsAPickOfIt)
{
    Box b (4);
    b.box.reannounceSamePick = true;
    b.box.setSelectedId (3, juce::dontSendNotification);
    int ticked = 0, tickedId = 0;
    const auto menu = b.box.makeTickedMenuCopy();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
        {
            ++ticked;
            tickedId = it.getItem().itemID;
        }
    EXPECT_EQ (ticked, 1);
    EXPECT_EQ (tickedId, 3);

    b.box.applyPopupPick (3, 3);
    EXPECT_EQ (b.changes, 1) << "picking the current item again calls onChange at once";
    b.box.applyPopupPick (0, 3);
    EXPECT_EQ (b.changes, 1) << "dismissing calls nothing";
    b.box.applyPopupPick (2, 3);
    EXPECT_EQ (b.box.getSelectedId(), 2);
    EXPECT_EQ (b.changes, 1) << "another item is announced asynchronously";
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return b.changes == 2; }));
}

TEST (RandomizableComboBox, RightClickTogglesAltRightPicksAndDoubleClickRestores)
{
    const qs::test::ScopedRandomizationDistribution curated (0);
    qsRandomizationManager manager;
    manager.setChangeNotificationsEnabled (false);
    manager.setRule ("shape", qs::RandomizationRule::oneOf ({2.0}));
    Box b (6);
    b.box.randomizationManager = &manager;
    b.box.setParameterId ("shape");
    b.box.setSelectedId (1, juce::dontSendNotification);

    b.box.mouseDown (mouseEventAt (b.box, {5.0f, 5.0f}, rightButton));
    EXPECT_FALSE (manager.isRandomizable ("shape"));
    EXPECT_FALSE ((bool)b.box.getProperties()["randomizable"]);
    EXPECT_FALSE (b.box.isPopupActive());

    b.box.mouseDown (
        mouseEventAt (b.box, {5.0f, 5.0f}, qs::test::with (rightButton, juce::ModifierKeys::altModifier)));
    EXPECT_EQ (b.box.getSelectedItemIndex(), 2) << "the rule's index";
    EXPECT_EQ (b.changes, 0);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return b.changes == 1; }));

    b.box.defaultValue = 5;
    b.box.mouseDoubleClick (mouseEventAt (b.box, {5.0f, 5.0f}, leftButton, 2));
    EXPECT_EQ (b.box.getSelectedId(), 5);
    EXPECT_EQ (b.changes, 2) << "synchronously";

    Box uniform (6);
    for (int i = 0; i < 30; ++i)
    {
        uniform.box.randomize();
        EXPECT_GE (uniform.box.getSelectedId(), 1);
        EXPECT_LE (uniform.box.getSelectedId(), 6);
    }
}
