/*
 * Checks text that is drawn where it fits and otherwise shown in full in a popup.
 * drawTextOrOverflow reports whether the text fitted and leaves the popup to a posted message, so
 * those checks pump the message loop, while showFor acts at once. findShownFor looks up the popup
 * that is currently visible for a box. The popup lives in an ancestor of the box that has room for
 * it, and it is hidden again when the text fits or a check finds it unwanted.
 */
#include <gtest/gtest.h>

#include "gui/foundation/OverflowText.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

using qs::gui::OverflowText;

namespace
{
// A window-sized top component on the desktop with a small panel at its right edge holding a box.
struct Scene
{
    // The panel ends exactly at the top component's right edge, 250 + 50 = 300, so a popup wider
    // than the box has to move left to stay inside.
    Scene()
    {
        top.setBounds (100, 100, 300, 200);
        top.addToDesktop (0);
        top.setVisible (true);
        top.addAndMakeVisible (panel);
        panel.setBounds (250, 10, 50, 50);
        panel.addAndMakeVisible (box);
        box.setBounds (0, 0, 50, 20);
    }
    // Runs before the members are destroyed, so the window leaves the desktop while its panel and
    // box still exist.
    ~Scene() { top.removeFromDesktop(); }

    OverflowText::Request request (const juce::String& text, juce::Justification justification)
    {
        return {&box,
                text,
                box.getLocalBounds(),
                justification,
                font,
                juce::Colours::white,
                juce::Colours::black};
    }

    juce::Component top, panel, box;
    juce::Font font{14.0f};
};
} // namespace

TEST (OverflowText, TextThatFitsIsDrawnAndTextOnePixelTooWideIsNot)
{
    Scene scene;
    const juce::String text ("overflowing");
    const int width = OverflowText::measureText (scene.font, text);
    // Guards the test below: with no measurable width, an area one pixel narrower would prove
    // nothing.
    ASSERT_GT (width, 10);

    // Draws into a fresh image each time. The area passed in decides whether the text fits, not
    // the width of the box, which merely identifies whom the popup belongs to.
    const auto draw = [&] (int areaWidth, bool& drew)
    {
        return qs::test::drawInto (100, 20,
                                   [&] (juce::Graphics& g)
                                   {
                                       drew = qs::gui::drawTextOrOverflow (
                                           g, scene.box, text, {0, 0, areaWidth, 20},
                                           juce::Justification::centredLeft, scene.font, juce::Colours::white,
                                           juce::Colours::black);
                                   });
    };
    bool drew = false;
    EXPECT_GT (qs::test::countInkedPixels (draw (width, drew)), 0);
    EXPECT_TRUE (drew);
    // One pixel less than the measured width gives no ink at all, so text is not cut off or
    // squeezed into the area.
    EXPECT_EQ (qs::test::countInkedPixels (draw (width - 1, drew)), 0);
    EXPECT_FALSE (drew);

    // The posted request shows the popup with the full text.
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return OverflowText::findShownFor (scene.box) != nullptr; }));
    EXPECT_EQ (OverflowText::findShownFor (scene.box)->getText(), text);

    // Once it fits again the popup is hidden.
    draw (width, drew);
    // Hiding is awaited through the message loop, just as showing was.
    EXPECT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return OverflowText::findShownFor (scene.box) == nullptr; }));
}

TEST (OverflowText, PopupClimbsToAnAncestorWithRoomAndStaysInsideTheTopLevel)
{
    Scene scene;
    const juce::String text ("a text far wider than its little box");
    OverflowText::showFor (scene.request (text, juce::Justification::centred));
    auto* popup = OverflowText::findShownFor (scene.box);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getHost(), &scene.top) << "the panel has no room for it";
    const auto bounds = popup->getBounds();
    EXPECT_EQ (bounds.getRight(), 300) << "pushed inside the top level's right edge";
    // The popup lines up with the box's row: the panel's y of 10 plus the box's 0, with the box's
    // height of 20.
    EXPECT_EQ (bounds.getY(), 10);
    EXPECT_EQ (bounds.getHeight(), 20);
    EXPECT_EQ (bounds.getWidth(), OverflowText::measureText (scene.font, text) + 2 * 2);

    // One popup per host: a second request reuses it.
    OverflowText::showFor (
        scene.request ("another long text for the same box", juce::Justification::centredLeft));
    int popups = 0;
    // Counts the popups among the host's children, since a second one would be added there beside
    // the first.
    for (auto* child : scene.top.getChildren())
        popups += dynamic_cast<OverflowText*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (popups, 1);

    // Without the pointer over the box it hides itself at its next check.
    popup->checkStillWanted();
    EXPECT_FALSE (popup->isVisible());
    EXPECT_EQ (OverflowText::findShownFor (scene.box), nullptr);
}

TEST (OverflowText, PopupFontGrowsWithTheScaleOfTheBox)
{
    Scene scene;
    // The panel doubles what it holds, but the popup is not inside the panel's scale, so it has to
    // grow by itself: font 14 to 28 and height 20 to 40.
    scene.panel.setTransform (juce::AffineTransform::scale (2.0f));
    scene.panel.setBounds (10, 10, 50, 50);
    OverflowText::showFor (
        scene.request ("a scaled text that does not fit", juce::Justification::centredLeft));
    auto* popup = OverflowText::findShownFor (scene.box);
    ASSERT_NE (popup, nullptr);
    EXPECT_NEAR (popup->getTextFont().getHeight(), 28.0f, 0.01f);
    EXPECT_EQ (popup->getHeight(), 40);
}

TEST (OverflowText, NothingIsShownWhileAChildLabelIsEdited)
{
    Scene scene;
    juce::Label label;
    label.setEditable (true);
    scene.box.addAndMakeVisible (label);
    label.setBounds (0, 0, 50, 20);
    label.showEditor();
    // Without an open editor the rest would test ordinary drawing.
    ASSERT_TRUE (label.isBeingEdited());

    bool drew = false;
    const auto image =
        qs::test::drawInto (100, 20,
                            [&] (juce::Graphics& g)
                            {
                                drew = qs::gui::drawTextOrOverflow (
                                    g, scene.box, "x", {0, 0, 50, 20}, juce::Justification::centred,
                                    scene.font, juce::Colours::white, juce::Colours::black);
                            });
    // The single letter would fit, so the blank image comes from the open editor. The result is
    // still true, which means a caller can't read true as proof that ink was laid down.
    EXPECT_TRUE (drew);
    EXPECT_EQ (qs::test::countInkedPixels (image), 0);
    // Asking for the popup directly is refused too, so the editor is not covered by either route.
    OverflowText::showFor (
        scene.request ("a text far wider than its little box", juce::Justification::centred));
    EXPECT_EQ (OverflowText::findShownFor (scene.box), nullptr);
    // Closes the editor and discards its text while the label and its parent are still alive.
    label.hideEditor (true);
}
