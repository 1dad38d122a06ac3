// Reads back what a window shows on the screen (a real X server: run under xvfb-run).
#include <gtest/gtest.h>

#include "platform/ScreenCapture.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// A window of two known colours, left and right half, at a known place on the screen.
struct TwoColourWindow : juce::Component
{
    TwoColourWindow (juce::Rectangle<int> area, juce::Colour leftColour, juce::Colour rightColour)
        : left (leftColour), right (rightColour)
    {
        setOpaque (true);
        setBounds (area);
        addToDesktop (0);
        setVisible (true);
        toFront (false);
    }
    ~TwoColourWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (left);
        g.setColour (right);
        g.fillRect (getLocalBounds().withTrimmedLeft (getWidth() / 2));
        ++paints;
    }

    juce::Colour left, right;
    int paints = 0;
};

bool screenShows (juce::Point<int> where, juce::Colour colour)
{
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (where);
    const auto pixels = qs::platform::captureScreenArea (physical.x, physical.y, 1, 1);
    return !pixels.empty() && pixels.at (0, 0) == colour.getARGB();
}
} // namespace

TEST (ScreenCapture, ReadsWhatAWindowShowsAndClipsToTheScreen)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    const juce::Colour blue (0xFF3366CC), orange (0xFFE76942);
    TwoColourWindow window ({200, 150, 160, 90}, blue, orange);
    ASSERT_TRUE (qs::test::pumpMessagesUntil (
        [&] {
            return window.paints > 0 && screenShows ({230, 190}, blue);
        }));

    const auto scale = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
    const auto area =
        juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenBounds().reduced (4));
    const auto pixels =
        qs::platform::captureScreenArea (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    ASSERT_EQ (pixels.width, area.getWidth());
    ASSERT_EQ (pixels.height, area.getHeight());
    EXPECT_EQ (pixels.x, area.getX());
    // Every pixel is one of the two colours, each on its own side of the middle.
    int wrong = 0;
    for (int row = 0; row < pixels.height; ++row)
        for (int column = 0; column < pixels.width; ++column)
        {
            const bool leftHalf = column + area.getX() < juce::roundToInt ((200 + 80) * scale);
            wrong += pixels.at (column, row) != (leftHalf ? blue : orange).getARGB() ? 1 : 0;
        }
    EXPECT_EQ (wrong, 0);

    // Clipped at the screen's edges; nothing for an area off the screen or without size.
    const auto corner = qs::platform::captureScreenArea (-5, -7, 10, 10);
    EXPECT_EQ (corner.x, 0);
    EXPECT_EQ (corner.y, 0);
    EXPECT_EQ (corner.width, 5);
    EXPECT_EQ (corner.height, 3);
    EXPECT_EQ (corner.argb.size(), 15u);
    const std::tuple<int, int, int, int> nothing[] = {
        {-100, -100, 50, 50}, {100000, 10, 20, 20}, {10, 10, 0, 5}, {10, 10, 5, -1}};
    for (const auto& [x, y, w, h] : nothing)
        EXPECT_TRUE (qs::platform::captureScreenArea (x, y, w, h).empty())
            << x << "," << y << " " << w << "x" << h;
}
