/*
 * Turns small SVG texts into cursor images and checks their size, colours and hotspot.
 * renderSvgCursor gets the drawing with its length, the side of the image, the wanted hotspot and
 * two colours, first the fill and then the outline. It reports a drawing it cannot use through an
 * invalid image, and createSvgCursor answers the same input with the standard crosshair.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "gui/foundation/SvgCursor.h"

namespace
{
// The square covers 2 to 8 of a 10-unit view box, so the ink ends before the view box does and the
// two can be told apart.
const char* const square = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                           R"(<rect x="2" y="2" width="6" height="6" fill="#000000"/></svg>)";

// Compares exactly, so with an opaque colour the half-transparent pixels of a smoothed edge are
// not counted.
int count (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++n;
    return n;
}
} // namespace

TEST (SvgCursor, RecolouredCentredAndOutlinedOnlyWhenAsked)
{
    const auto plain = qs::gui::renderSvgCursor (square, (int)strlen (square), 42, 21, 21, juce::Colours::red,
                                                 juce::Colours::red);
    ASSERT_TRUE (plain.image.isValid());
    EXPECT_EQ (plain.image.getWidth(), 42);
    EXPECT_EQ (plain.image.getHeight(), 42);
    EXPECT_EQ (plain.hotspot, juce::Point<int> (21, 21));
    EXPECT_EQ (plain.image.getPixelAt (21, 21), juce::Colours::red) << "black became the fill colour";
    EXPECT_EQ (plain.image.getPixelAt (2, 2).getAlpha(), 0) << "the drawing fills 57 % of the image";
    EXPECT_EQ (count (plain.image, juce::Colours::white), 0);

    const auto outlined = qs::gui::renderSvgCursor (square, (int)strlen (square), 42, 21, 21,
                                                    juce::Colours::red, juce::Colours::white);
    // 57 % of 42 px is about 24 px a side, so a ring has about 4 * 24 = 96 pixels. The limit of 80
    // leaves room for blended ones.
    EXPECT_GT (count (outlined.image, juce::Colours::white), 4 * 20) << "a one-pixel ring around the square";
}

TEST (SvgCursor, NegativeHotspotsFindTheDrawingsExtremes)
{
    struct Case
    {
        int x, y;
        bool left, bottom;
    };
    // A negative x looks for the left end of the ink and a negative y for the lower end. For {0,
    // -1} the expected x is 20 or more, so beside a negative partner the 0 is not taken literally.
    const Case cases[] = {{-1, -1, true, true}, {-1, 0, true, false}, {0, -1, false, true}};
    for (const auto& c : cases)
    {
        const auto made = qs::gui::renderSvgCursor (square, (int)strlen (square), 40, c.x, c.y,
                                                    juce::Colours::black, juce::Colours::black);
        EXPECT_EQ (made.hotspot.x < 20, c.left) << c.x << "," << c.y;
        EXPECT_EQ (made.hotspot.y > 20, c.bottom) << c.x << "," << c.y;
        // The hotspot has to lie on ink. This also rules out a literal 0, since the border of the
        // image is transparent.
        EXPECT_GE (made.image.getPixelAt (made.hotspot.x, made.hotspot.y).getAlpha(), 21);
    }
}

TEST (SvgCursor, BadDrawingsFallBackToTheCrosshair)
{
    // In order: text that is no XML, a view box of zero width, neither a view box nor a declared
    // size, and a valid view box with nothing to draw.
    const char* const cases[] = {
        "not xml",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 10"><rect width="5" height="5"/></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"></svg>)",
    };
    for (const char* svg : cases)
    {
        EXPECT_FALSE (qs::gui::renderSvgCursor (svg, (int)strlen (svg), 32, 0, 0, juce::Colours::red,
                                                juce::Colours::white)
                          .image.isValid())
            << svg;
        EXPECT_TRUE (qs::gui::createSvgCursor (svg, (int)strlen (svg), 32, 0, 0, juce::Colours::red,
                                               juce::Colours::white) ==
                     juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    }

    // A viewBox with fewer than four numbers but a declared width and height still works.
    const char* const sized = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0" width="8" height="8">)"
                              R"(<rect width="8" height="8" fill="#000000"/></svg>)";
    EXPECT_TRUE (qs::gui::renderSvgCursor (sized, (int)strlen (sized), 24, -1, -1, juce::Colours::red,
                                           juce::Colours::white)
                     .image.isValid());
    // The embedded artwork makes a cursor.
    EXPECT_TRUE (qs::gui::renderSvgCursor (BinaryData::DialCursor_svg, BinaryData::DialCursor_svgSize, 32, -1,
                                           0, juce::Colours::white, juce::Colours::black)
                     .image.isValid());
}
