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

namespace
{
// The frame of the standalone window: the 4 px border, the 26 px title bar and the 30 px notice bar.
const juce::BorderSize<int> standaloneFrame (4 + 26 + 30, 4, 4, 4);
const juce::Point<int> editorDesign (1453, 946);
const float offeredScales[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
} // namespace

TEST (StandaloneWindowFit, KeepsAWantedScaleThatFitsAndOtherwiseTakesTheLargestStepBelowIt)
{
    struct Case
    {
        juce::Rectangle<int> area;
        float wanted, scale;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 2.0f, 1.05f},  // 993 + 64 = 1057; 1.1 would need 1040 + 64
        {{0, 0, 1920, 1080}, 1.25f, 1.05f}, // the steps below the wanted one
        {{0, 0, 1920, 1080}, 1.0f, 1.0f},   // fits: kept
        {{0, 0, 1920, 1080}, 1.03f, 1.03f}, // a scale between the steps that fits stays as it is
        {{0, 0, 1366, 768}, 2.0f, 0.7f},    // 662 + 64; 0.75 would need 709 + 64 = 773
        {{0, 0, 1366, 768}, 0.75f, 0.7f},   {{0, 0, 1366, 768}, 0.5f, 0.5f},
        {{0, 0, 1280, 800}, 1.5f, 0.75f},   // 709 + 64 = 773
        {{0, 0, 3840, 2160}, 2.0f, 2.0f},   // 1892 + 64 fits a large display
        {{0, 0, 3840, 2160}, 3.0f, 2.0f},   // never above 2 ...
        {{0, 0, 3840, 2160}, 0.2f, 0.5f},   // ... nor below 0.5
        {{0, 0, 800, 600}, 1.0f, 0.5f},     // nothing fits: the smallest scale
        {{1920, 0, 1366, 768}, 1.5f, 0.7f}, // a second display to the right
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (StandaloneWindowFit::scaleWithin (c.area, standaloneFrame, editorDesign, c.wanted),
                         c.scale)
            << c.area.toString() << " wanted " << c.wanted;
}

TEST (StandaloneWindowFit, AtEveryOfferedScaleTheWindowWithItsFrameStaysOnTheDisplay)
{
    const juce::Rectangle<int> displays[] = {{0, 0, 1280, 800},
                                             {0, 0, 1366, 768},
                                             {0, 0, 1920, 1080},
                                             {0, 27, 1920, 1053}}; // the last with a panel at the top
    const std::optional<juce::Point<int>> positions[] = {
        std::nullopt, juce::Point<int> (0, 0), juce::Point<int> (-3000, -2000), juce::Point<int> (1800, 1000),
        juce::Point<int> (300, 200)};
    const auto size = [] (float scale)
    {
        return juce::Point<int> ((int)(1453.0f * scale) + standaloneFrame.getLeftAndRight(),
                                 (int)(946.0f * scale) + standaloneFrame.getTopAndBottom());
    };
    for (const auto& area : displays)
        for (const auto wanted : offeredScales)
            for (const auto& position : positions)
            {
                const auto fit =
                    StandaloneWindowFit::fit (area, standaloneFrame, editorDesign, wanted, position);
                const auto where = area.toString() + " at " + juce::String (wanted) + " from " +
                                   (position ? position->toString() : juce::String ("the centre"));
                EXPECT_TRUE (area.contains (fit.bounds)) << where << ": " << fit.bounds.toString();
                EXPECT_EQ (fit.bounds.getWidth(), size (fit.scale).x) << where;
                EXPECT_EQ (fit.bounds.getHeight(), size (fit.scale).y) << where;
                EXPECT_LE (fit.scale, wanted) << where;
                // The largest that fits: the wanted scale, or the next step up would not fit.
                const auto larger = size (fit.scale + 0.05f);
                if (fit.scale < wanted)
                {
                    EXPECT_TRUE (larger.x > area.getWidth() || larger.y > area.getHeight()) << where;
                }
            }
}
