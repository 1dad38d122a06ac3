/*
 * Paints an SvgIconButton into an image and samples one pixel in each half of a two-coloured icon.
 * The black half shows which state colour was chosen, the orange half shows that other colours are
 * left alone, and swapped halves show a turned icon. The last test covers an icon that does not
 * parse, a click, and colours taken from a new look-and-feel.
 */
#include <gtest/gtest.h>

#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

namespace
{
// A square in the recolourable ink on the left, an orange square of its own on the right.
const char* twoSquares =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\" width=\"20\" height=\"10\">"
    "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#000000\"/>"
    "<rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#FF8000\"/></svg>";

// Hover and press are passed straight to paintButton, so no mouse events are needed. The toggle
// state is no argument and has to be set on the button beforehand.
juce::Image paintState (qs::gui::SvgIconButton& button, bool highlighted, bool down)
{
    return qs::test::drawInto (button.getWidth(), button.getHeight(),
                               [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); });
}
} // namespace

TEST (SvgIconButton, IconTakesTheStateColourAndKeepsItsOwnColours)
{
    qs::gui::SvgIconButton button ("icon");
    // The size comes from the constructor here, as setSize has not run yet.
    EXPECT_EQ (button.getWidth(), 20);
    // 40 x 20 has the 2:1 shape of the icon, so each half is 20 px wide and x = 10 and x = 30 are
    // their centres.
    button.setSize (40, 20);
    button.setSvg (twoSquares);
    ASSERT_TRUE (button.hasIcon());
    struct Case
    {
        bool on, highlighted, down;
        juce::Colour ink;
    };
    // Pressing gives the same colour as hovering, and the last case shows that the on state wins
    // over a hover.
    const Case cases[] = {
        {false, false, false, button.normalColour},
        {false, true, false, button.highlightColour},
        {false, false, true, button.highlightColour},
        {true, true, false, button.onColour},
    };
    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = paintState (button, c.highlighted, c.down);
        EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (10, 10), c.ink))
            << c.on << c.highlighted << c.down;
        EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (30, 10), juce::Colour (0xFFFF8000)));
    }
}

TEST (SvgIconButton, RotateWhenOnTurnsTheIconInsteadOfRecolouringIt)
{
    qs::gui::SvgIconButton button ("maximise");
    button.setSize (40, 20);
    button.setSvg (twoSquares);
    // With this flag the on state swaps the halves, and the ink keeps normalColour where onColour
    // would otherwise appear.
    button.rotateWhenOn = true;
    button.setToggleState (true, juce::dontSendNotification);
    const auto image = paintState (button, false, false);
    EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (30, 10), button.normalColour))
        << "ink now on the right";
    EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (10, 10), juce::Colour (0xFFFF8000)));
}

TEST (SvgIconButton, UnparsableIconDrawsNothingButClicksAndThemeChangesReachTheColours)
{
    qs::gui::SvgIconButton button ("broken");
    button.setSvg ("not an icon");
    EXPECT_FALSE (button.hasIcon());
    EXPECT_EQ (qs::test::countInkedPixels (paintState (button, true, true)), 0);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // triggerClick only posts a message, so onClick runs once the message loop is pumped.
    button.triggerClick();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return clicks == 1; }));

    qsCustomLookAndFeel laf;
    laf.textColour = juce::Colour (0xFF112233);
    // Set by hand first, to show that a new look-and-feel overwrites it.
    button.normalColour = juce::Colours::red;
    button.setLookAndFeel (&laf);
    EXPECT_EQ (button.normalColour, laf.textColour);
    EXPECT_EQ (button.highlightColour, laf.randomizableColour);
    EXPECT_EQ (button.onColour, laf.fillColour);
    // The look-and-feel was created after the button and is destroyed before it, so the button has
    // to let go of it here.
    button.setLookAndFeel (nullptr);
}
