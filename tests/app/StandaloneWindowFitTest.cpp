// The standalone window's fit: the scale at which the editor and the window's frame fit a display,
// and where the window goes on it.
#include "app/StandaloneWindowFit.h"

#include <gtest/gtest.h>

using qs::cli::StandaloneWindowFit;

TEST (StandaloneWindowFit, TakesTheLargestScaleAtWhichEditorAndFrameFit)
{
    // The frame of the standalone window: a 26 px title bar, the 30 px notice bar and a 4 px border.
    const juce::BorderSize<int> window (26 + 30 + 4, 4, 4, 4), none;
    const juce::Point<int> design (1453, 946);
    struct Case
    {
        juce::Rectangle<int> area;
        juce::BorderSize<int> frame;
        float scale;
    };
    const Case cases[] = {
        {{0, 0, 1280, 800}, none, 0.8f},    // the editor alone fits at 0.8 (756 px high) ...
        {{0, 0, 1280, 800}, window, 0.75f}, // ... but with its frame only at 0.75 (709 + 64)
        {{0, 0, 1366, 768}, window, 0.7f},  // 662 + 64; 0.75 would need 709 + 64 = 773
        {{0, 0, 1920, 1080}, window, 1.0f}, // never above 1
        {{0, 0, 1280, 720}, none, 0.75f},   // the editor's own display fit
        {{0, 0, 1024, 768}, window, 0.65f}, // the width decides: 1017 + 8 is too wide at 0.7
        {{0, 0, 800, 600}, window, 0.5f},   // nothing fits: the smallest scale
        {{0, 0, 0, 0}, window, 0.5f},
        {{1920, 0, 1280, 800}, window, 0.75f}, // a second display to the right
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (StandaloneWindowFit::scaleFor (c.area, c.frame, design), c.scale)
            << c.area.toString() << " frame " << c.frame.getTopAndBottom();
}

TEST (StandaloneWindowFit, PlacesTheWindowOnTheDisplay)
{
    const juce::Rectangle<int> area (0, 0, 1280, 800), right (1920, 30, 1366, 738);
    struct Case
    {
        juce::Rectangle<int> area;
        juce::Point<int> size;
        std::optional<juce::Point<int>> remembered;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        {area, {1097, 777}, std::nullopt, {92, 12, 1097, 777}},                 // centred
        {area, {1097, 777}, juce::Point<int> (500, 300), {183, 23, 1097, 777}}, // pulled back inside
        {area, {1097, 777}, juce::Point<int> (-40, -10), {0, 0, 1097, 777}},
        {area, {600, 400}, juce::Point<int> (100, 200), {100, 200, 600, 400}}, // kept where it was
        {area, {1300, 821}, std::nullopt, {0, 0, 1300, 821}}, // too large: the title bar stays on it
        {right, {1025, 730}, std::nullopt, {2091, 34, 1025, 730}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (StandaloneWindowFit::placeWindow (c.area, c.size, c.remembered), c.expected)
            << c.area.toString() << " " << c.size.toString();
}
