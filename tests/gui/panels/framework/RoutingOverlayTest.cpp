#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/RoutingOverlay.h"
#include "support/ImageTools.h"
#include "support/RepaintRecorder.h"

#include <cmath>
#include <functional>

using qs::gui::RoutingOverlay;
using Placement = RoutingOverlay::Placement;
using Rect = juce::Rectangle<int>;

namespace
{
// The most opaque pixel of the icon square around a point, and its colour.
juce::Colour strongestPixel (const juce::Image& image, juce::Point<float> centre, float side)
{
    juce::Colour best (0x00000000);
    const auto area = juce::Rectangle<float> (side, side).withCentre (centre).getSmallestIntegerContainer();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getBounds().contains (x, y) && image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

struct OverlayRig
{
    OverlayRig()
    {
        overlay.settings = &settings;
        overlay.setBounds (0, 0, 400, 300);
        overlay.setNodeProvider ([this] { return nodes; });
        overlay.setLevelProvider ([this] { return levels; });
    }
    juce::Image render()
    {
        return qs::test::drawInto (400, 300, [&] (juce::Graphics& g) { overlay.paint (g); });
    }
    qsCustomLookAndFeel laf;
    qs::gui::RoutingOverlaySettings settings;
    RoutingOverlay overlay{laf};
    std::vector<Rect> nodes{{20, 40, 100, 200}, {140, 40, 100, 200}, {260, 40, 100, 200}};
    std::vector<float> levels;
};
} // namespace

TEST (RoutingOverlay, IconsSitInGapsAtRowBreaksAndAtBothEndsOnTheTitleLine)
{
    using O = RoutingOverlay;
    struct Case
    {
        const char* what;
        std::vector<Rect> nodes;
        float scale;
        int start, end;
        std::vector<Placement> icons;
    };
    const Case cases[] = {
        {"one panel: only the ends",
         {{0, 0, 100, 200}},
         1.0f,
         O::chainStart,
         O::chainEnd,
         {{O::chainStart, {-10, 15}, 0}, {O::chainEnd, {110, 15}, 1}}},
        {"one row of three",
         {{0, 0, 100, 200}, {110, 0, 100, 200}, {220, 0, 100, 200}},
         1.0f,
         O::chainStart,
         O::chainEnd,
         {{O::chainStart, {-10, 15}, 0},
          {O::arrow, {105, 15}, 1},
          {O::arrow, {215, 15}, 2},
          {O::chainEnd, {330, 15}, 3}}},
        {"two rows: wrap markers and no arrow between them",
         {{0, 0, 100, 200}, {110, 0, 100, 200}, {0, 210, 100, 200}},
         1.0f,
         O::chainStart,
         O::chainEnd,
         {{O::chainStart, {-10, 15}, 0},
          {O::arrow, {105, 15}, 1},
          {O::wrapOut, {220, 15}, 2},
          {O::wrapIn, {-10, 225}, 2},
          {O::chainEnd, {110, 225}, 3}}},
        {"a lower neighbour within 0.4 of its height stays on the row; the post page's swapped ends",
         {{0, 0, 100, 200}, {110, 80, 100, 200}},
         1.0f,
         O::chainEnd,
         O::chainStart,
         {{O::chainEnd, {-10, 15}, 0}, {O::arrow, {105, 15}, 1}, {O::chainStart, {220, 95}, 2}}},
        {"scale 2",
         {{0, 0, 200, 400}, {220, 0, 200, 400}},
         2.0f,
         O::chainStart,
         O::chainEnd,
         {{O::chainStart, {-20, 30}, 0}, {O::arrow, {210, 30}, 1}, {O::chainEnd, {440, 30}, 2}}},
        {"no panels", {}, 1.0f, O::chainStart, O::chainEnd, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (RoutingOverlay::placeIcons (c.nodes, c.scale, 30.0f, c.start, c.end), c.icons) << c.what;
    EXPECT_FLOAT_EQ (RoutingOverlay::iconSide (11.0f, 1.0f), 15.4f);
    EXPECT_FLOAT_EQ (RoutingOverlay::iconSide (3.0f, 1.0f), 8.4f) << "never below 6 before the factor";
}

TEST (RoutingOverlay, DrawnIconsShowAtTheirPlacesFullyOpaqueWhileLevelsAreHidden)
{
    OverlayRig rig;
    rig.overlay.tick();
    EXPECT_FALSE (rig.overlay.areLevelsShown());
    const auto image = rig.render();
    const float side = RoutingOverlay::iconSide (11.0f, 1.0f);
    // Start, two arrows and the end, on the title line y = 40 + 15.
    for (const auto centre : {juce::Point<float> (10, 55), {130, 55}, {250, 55}, {370, 55}})
    {
        const auto pixel = strongestPixel (image, centre, side);
        EXPECT_EQ (pixel.getAlpha(), 255) << centre.toString();
        EXPECT_TRUE (qs::test::looksLike (pixel, rig.laf.textColour)) << centre.toString();
    }
    EXPECT_EQ (strongestPixel (image, {130, 150}, side).getAlpha(), 0) << "nothing below the title line";
    EXPECT_EQ (strongestPixel (image, {70, 55}, side).getAlpha(), 0) << "nothing over a panel's title";

    rig.laf.textColour = juce::Colour (0xFF20C040);
    const auto recoloured = rig.render();
    EXPECT_TRUE (qs::test::looksLike (strongestPixel (recoloured, {130, 55}, side), rig.laf.textColour))
        << "a new text colour recolours the icons on the next paint";

    rig.settings.enabled = false;
    rig.overlay.setVisible (true);
    rig.overlay.tick();
    EXPECT_FALSE (rig.overlay.isVisible());
    EXPECT_EQ (qs::test::countInkedPixels (rig.render()), 0);
}

TEST (RoutingOverlay, OpacityFollowsTheLevelAtEachIcon)
{
    OverlayRig rig;
    // Entering, then after each of the three panels.
    rig.levels = {-80.0f, 0.0f, -30.0f, 6.0f};
    rig.overlay.tick();
    ASSERT_TRUE (rig.overlay.areLevelsShown());
    const auto image = rig.render();
    const float side = RoutingOverlay::iconSide (11.0f, 1.0f);
    struct Case
    {
        juce::Point<float> centre;
        float opacity;
    };
    const Case cases[] = {
        {{10, 55}, 0.6f},  // -80 dB: the minimum
        {{130, 55}, 1.0f}, // 0 dB: the maximum
        {{250, 55}, 0.8f}, // -30 dB: half way
        {{370, 55}, 1.0f}, // above 0 dB: the maximum
    };
    for (const auto& c : cases)
        EXPECT_NEAR (strongestPixel (image, c.centre, side).getAlpha(), c.opacity * 255.0f, 2.0f)
            << c.centre.toString();

    // A missing level entry counts as silence.
    rig.levels = {0.0f, 0.0f};
    rig.overlay.tick();
    EXPECT_NEAR (strongestPixel (rig.render(), {370, 55}, side).getAlpha(), 0.6f * 255.0f, 2.0f);

    // With smoothing the opacity moves towards the level step by step.
    rig.settings.smoothing = 0.5f;
    rig.levels = {-60.0f};
    rig.overlay.tick();
    EXPECT_FLOAT_EQ (rig.overlay.getSmoothedLevels()[0], 0.5f);
}

TEST (RoutingOverlay, RepaintsOnlyWhenAnIconWouldLookDifferent)
{
    OverlayRig rig;
    rig.levels = {-100.0f, -100.0f, -100.0f, -100.0f};
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool repaints;
    };
    const Step steps[] = {
        {"first tick", [] {}, true},
        {"the same levels", [] {}, false},
        {"a level rises", [&] { rig.levels[2] = -30.0f; }, true},
        {"it stays", [] {}, false},
        {"a change too small to see", [&] { rig.levels[2] = -30.01f; }, false},
        {"the opacity range changes", [&] { rig.settings.minimumOpacity = 0.3f; }, true},
        {"levels no longer shown", [&] { rig.levels.clear(); }, true},
        {"still none", [] {}, false},
    };
    for (const auto& step : steps)
    {
        step.change();
        EXPECT_EQ (rig.overlay.tick(), step.repaints) << step.what;
    }

    // Switched off it hides; switched on again it shows and repaints.
    rig.settings.enabled = false;
    EXPECT_FALSE (rig.overlay.tick());
    EXPECT_FALSE (rig.overlay.isVisible());
    rig.settings.enabled = true;
    EXPECT_TRUE (rig.overlay.tick());
    EXPECT_TRUE (rig.overlay.isVisible());
}

// Each icon's repaint covers its own square and no more, and a level that moves repaints only the
// icons that show it: the overlay spans the page, so a whole repaint would draw every panel again.
TEST (RoutingOverlay, ALevelChangeRepaintsOnlyTheIconsThatShowIt)
{
    OverlayRig rig;
    rig.overlay.setVisible (true);
    rig.levels = {-100.0f, -100.0f, -100.0f, -100.0f};
    rig.overlay.tick();
    auto& recorder = qs::test::RepaintRecorder::attach (rig.overlay);
    recorder.clear(); // the attaching's own repaint
    const auto icons = rig.overlay.currentPlacements();
    ASSERT_EQ (icons.size(), 4u);
    const float side = RoutingOverlay::iconSide (11.0f, 1.0f);

    struct Case
    {
        const char* what;
        std::vector<float> levels;
        std::vector<int> repainted; // indices into icons
    };
    const Case cases[] = {
        {"the level after the first panel: its arrow", {-100.0f, -30.0f, -100.0f, -100.0f}, {1}},
        {"nothing moves", {-100.0f, -30.0f, -100.0f, -100.0f}, {}},
        {"entering and leaving: the start and end markers", {-20.0f, -30.0f, -100.0f, -6.0f}, {0, 3}},
        {"back to silence", {-100.0f, -100.0f, -100.0f, -100.0f}, {0, 1, 3}},
    };
    for (const auto& c : cases)
    {
        recorder.clear();
        rig.levels = c.levels;
        rig.overlay.tick();
        EXPECT_EQ (recorder.wholeRepaints, 0) << c.what;
        ASSERT_EQ (recorder.areas.size(), c.repainted.size()) << c.what;
        for (size_t i = 0; i < c.repainted.size(); ++i)
        {
            const auto& icon = icons[(size_t)c.repainted[i]];
            const auto area = recorder.areas[i];
            EXPECT_EQ (area, rig.overlay.iconArea (icon)) << c.what;
            EXPECT_TRUE (area.contains (
                juce::Rectangle<float> (side, side).withCentre (icon.centre).getSmallestIntegerContainer()))
                << c.what;
            EXPECT_LE (area.getWidth(), (int)std::ceil (side) + 3) << c.what;
            EXPECT_LE (area.getHeight(), (int)std::ceil (side) + 3) << c.what;
        }
    }

    // A panel that moves repaints the icons where they were and where they are now.
    recorder.clear();
    rig.nodes[2].setX (270);
    rig.overlay.tick();
    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_EQ (recorder.areas.size(), 8u);
}

// Icons below full opacity are drawn without a transparency layer (one as large as the repaint
// area, once per icon, was what an idle editor spent most of its time on).
TEST (RoutingOverlay, IconsBelowFullOpacityOpenNoTransparencyLayer)
{
    OverlayRig rig;
    rig.levels = {-80.0f, -30.0f, -30.0f, -30.0f};
    rig.overlay.tick();
    juce::Image image (juce::Image::ARGB, 400, 300, true);
    qs::test::LayerCountingContext context (image);
    {
        juce::Graphics g (context);
        rig.overlay.paint (g);
    }
    EXPECT_EQ (context.layers, 0);
    const float side = RoutingOverlay::iconSide (11.0f, 1.0f);
    EXPECT_NEAR (strongestPixel (image, {130, 55}, side).getAlpha(), 0.8f * 255.0f, 2.0f)
        << "the opacity is still the level's";
}

// The nodes change while the page has not been laid out again (an order recalled from outside), a
// part of the page is drawn meanwhile (a title bar), then the page is laid out: what the window
// shows of the overlay, drawn whole once and then only where repaints reached it, is what a
// whole paint draws. The icons drawn in between stood where no icon is before or after.
TEST (RoutingOverlay, IconsDrawnBeforeTheNextLayoutAreRepaintedByIt)
{
    OverlayRig rig;
    juce::Component page;
    page.setBounds (0, 0, 400, 300);
    page.addAndMakeVisible (rig.overlay);
    rig.overlay.tick();
    auto& recorder = qs::test::RepaintRecorder::attach (rig.overlay);
    auto shown = rig.render();
    const auto drawRepaintedAreas = [&]
    {
        juce::Graphics g (shown);
        for (const auto& area : recorder.areas)
        {
            shown.clear (area);
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            rig.overlay.paint (g);
        }
        recorder.clear();
    };
    const Rect left{20, 40, 100, 200}, middle{140, 40, 100, 200}, right{260, 40, 100, 200};
    struct Case
    {
        const char* what;
        std::vector<Rect> between, laidOut;
        bool followLayout;
    };
    const Case cases[] = {
        {"the last two swapped, laid out by the page", {left, right, middle}, {left, middle, right}, true},
        {"the last two swapped, seen by the clock only", {left, right, middle}, {left, middle, right}, false},
        {"the first and last swapped", {right, middle, left}, {left, middle, right}, true},
        {"a node narrower", {left, right, middle}, {left, middle.withWidth (60), right}, true},
    };
    for (const auto& c : cases)
    {
        rig.nodes = c.between;
        // The title bars drawn again meanwhile.
        recorder.areas.push_back (middle.withHeight (20));
        recorder.areas.push_back (left.withHeight (20));
        drawRepaintedAreas();
        rig.nodes = c.laidOut;
        if (c.followLayout)
            rig.overlay.followLayout();
        rig.overlay.tick();
        drawRepaintedAreas();
        EXPECT_EQ (qs::test::countDifferingPixels (shown, rig.render()), 0) << c.what;
        rig.nodes = {left, middle, right};
        rig.overlay.tick();
        drawRepaintedAreas();
    }
}
