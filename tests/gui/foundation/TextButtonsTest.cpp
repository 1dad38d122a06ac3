/*
 * Covers a text that scrolls when it is too long, and two kinds of button. offsetAt is a pure
 * function of time, overflow and speed, while draw measures the text and decides anew whether it
 * scrolls. The buttons get made-up mouse events, which show that right and Alt presses go to their
 * own callbacks and not to onClick. Colours, icons and marks are checked by rendering a button and
 * sampling single pixels.
 */
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsTextButton.h"
#include "support/ImageTools.h"
#include "support/MouseEvents.h"

using qs::test::mouseEventAt;
using qs::test::rightButton;

TEST (ScrollingText, OffsetFollowsTheStillForwardStillBackCycle)
{
    // 100 px overflow at 28 px/s: a cycle of 2 * 100 / 28 + 3 = 10.14 s.
    const float a = 100.0f, v = 28.0f;
    const double cycle = 2.0 * a / v + 3.0;
    EXPECT_NEAR (cycle, 10.142857, 1e-5);
    struct Case
    {
        double t;
        float offset;
    };
    // The text rests 1.5 s at each end. At 2.5 s it has moved for 1 s, 28 px; it arrives after 1.5
    // + 100 / 28 = 5.07 s, rests until 6.57 s and is 0.43 s into its way back at 7 s. Half a
    // second before the cycle ends 14 px are left, and later times start over.
    const Case cases[] = {
        {0.0, 0.0f},
        {1.49, 0.0f},
        {2.5, 28.0f},
        {5.07, 100.0f},
        {6.0, 100.0f},
        {6.57, 100.0f},
        {7.0, 100.0f - 0.43f * 28.0f},
        {cycle - 0.5, 14.0f},
        {cycle + 0.5, 0.0f},
        {cycle + 2.5, 28.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (qs::gui::ScrollingText::offsetAt (c.t, a, v), c.offset, 0.05f) << "t = " << c.t;
}

TEST (ScrollingText, ATextThatFitsExactlyDoesNotScrollAndStopsTheTimer)
{
    juce::Component owner;
    qs::gui::ScrollingText text (owner);
    const juce::Font font (20.0f);
    const juce::String longText = "A file name far too long for its box.wav";
    // The measured width serves as the box width below, which tests the exact border between
    // fitting and scrolling.
    const float width = font.getStringWidthFloat (longText);
    juce::Image image (juce::Image::ARGB, 400, 40, true);
    juce::Graphics g (image);
    text.draw (g, longText, {0.0f, 0.0f, width / 2.0f, 30.0f}, font, juce::Justification::centred);
    EXPECT_TRUE (text.isScrolling());
    EXPECT_NEAR (text.getSpeed(), 40.0f, 0.01f) << "twice the font height per second";
    // Same object as before, so this draw also has to clear the scrolling state left by the narrow
    // box.
    text.draw (g, longText, {0.0f, 0.0f, width, 30.0f}, font, juce::Justification::centred);
    EXPECT_FALSE (text.isScrolling());
    EXPECT_EQ (text.getOverflow(), 0.0f);
}

TEST (TextButton, RightClickCallsOnlyTheScreenPositionCallbackAndNeverClicks)
{
    qsTextButton button ("Load");
    button.setSize (80, 24);
    // A click that slipped through would also flip the toggle state, which gives a second way to
    // notice it.
    button.setClickingTogglesState (true);
    int plain = 0, at = 0, clicks = 0;
    button.rightClickPlainCallback = [&] { ++plain; };
    button.rightClickAtCallback = [&] (juce::Point<int>) { ++at; };
    button.onClick = [&] { ++clicks; };
    button.mouseDown (mouseEventAt (button, {10.0f, 10.0f}, rightButton));
    button.mouseUp (mouseEventAt (button, {10.0f, 10.0f}, rightButton));
    // With both callbacks set, the one that takes a position wins and the plain one is not called.
    EXPECT_EQ (at, 1);
    EXPECT_EQ (plain, 0);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.getToggleState());

    button.rightClickAtCallback = nullptr;
    // The count is checked before any release, so the callback runs on the press.
    button.mouseDown (mouseEventAt (button, {10.0f, 10.0f}, rightButton));
    EXPECT_EQ (plain, 1);

    int altClicks = 0;
    button.altClickCallback = [&] (juce::Point<int>) { ++altClicks; };
    // Ends the open right press before the Alt press begins.
    button.mouseUp (mouseEventAt (button, {10.0f, 10.0f}, rightButton));
    button.mouseDown (mouseEventAt (button, {10.0f, 10.0f},
                                    qs::test::with (qs::test::leftButton, juce::ModifierKeys::altModifier)));
    EXPECT_EQ (altClicks, 1);
    EXPECT_EQ (clicks, 0);
}

TEST (TextButton, IconInksTakeTheThemeColourAndOtherColoursStay)
{
    qsCustomLookAndFeel laf;
    // Two different theme colours, so that a sample tells which of them the icon used.
    laf.buttonTextColour = juce::Colour (0xFF30D040);
    laf.textColour = juce::Colour (0xFFD04030);
    qsTextButton button;
    button.setLookAndFeel (&laf);
    button.setSize (100, 100);
    button.iconScale = 1.0f;
    // A transparent body leaves the icon as the source of the sampled colours.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    // Left half in the recolourable ink, right half in a colour of its own.
    button.setIcon (
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\" width=\"20\" height=\"10\">"
        "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#1C274C\"/>"
        "<rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#FF00FF\"/></svg>");
    ASSERT_TRUE (button.hasIcon());
    // Sets the flag and renders again, so each sample shows the current settings. x = 30 falls in
    // the left half, 4 to 52, and x = 80 in the right half, 52 to 100.
    const auto sample = [&] (bool useTextColour, float x)
    {
        button.iconUsesTextColour = useTextColour;
        const auto image = qs::test::renderComponent (button);
        return image.getPixelAt ((int)x, 52);
    };
    // The 96 px icon area (4 px inset) holds a 96 x 48 drawing centred around y = 52.
    EXPECT_TRUE (qs::test::looksLike (sample (false, 30.0f), laf.buttonTextColour));
    EXPECT_TRUE (qs::test::looksLike (sample (false, 80.0f), juce::Colour (0xFFFF00FF)));
    EXPECT_TRUE (qs::test::looksLike (sample (true, 30.0f), laf.textColour));
    // The override wins even though iconUsesTextColour is set, and clearHighlight takes it back.
    button.iconColourOverride = true;
    EXPECT_TRUE (qs::test::looksLike (sample (true, 30.0f), juce::Colours::white));
    button.clearHighlight();
    EXPECT_FALSE (button.iconColourOverride);

    // A text that does not parse also removes the icon that was there before.
    button.setIcon ("not svg");
    EXPECT_FALSE (button.hasIcon());
    button.setLookAndFeel (nullptr);
}

TEST (FileLabelButton, TheMarkAndInsetFollowTheRandomizableProperty)
{
    qsCustomLookAndFeel laf;
    qsFileLabelButton button;
    button.setLookAndFeel (&laf);
    button.setSize (120, 30);
    button.setColour (qsFileLabelButton::bodyColourId, juce::Colour (0xFF202020));
    button.setColour (qsFileLabelButton::textColourId, juce::Colour (0xFFFFFFFF));
    // This pixel lies in the strip that the inset leaves free, so it shows the body, the mark or
    // nothing.
    const auto corner = [&] { return qs::test::renderComponent (button).getPixelAt (1, 1); };

    EXPECT_TRUE (qs::test::looksLike (corner(), juce::Colour (0xFF202020)))
        << "never marked: no inset, no mark";
    button.setRandomizable (true);
    EXPECT_TRUE (qs::test::looksLike (corner(), laf.randomizableColour));
    // Setting false is not the same as never having set the property: the body stays inset and the
    // corner becomes transparent.
    button.setRandomizable (false);
    const auto c = corner();
    EXPECT_EQ (c.getAlpha(), 0) << "inset kept, no mark";

    int rightClicks = 0, clicks = 0;
    button.rightClickCallback = [&] (const juce::MouseEvent&) { ++rightClicks; };
    button.onClick = [&] { ++clicks; };
    button.mouseDown (mouseEventAt (button, {10.0f, 10.0f}, rightButton));
    button.mouseUp (mouseEventAt (button, {10.0f, 10.0f}, rightButton));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);
    button.setLookAndFeel (nullptr);
}
