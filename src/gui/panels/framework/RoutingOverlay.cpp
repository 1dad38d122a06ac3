/*
 * Places icons along a chain of panels and keeps them current with few repaints. A tick reads the
 * levels, smooths them, computes the placements from the node provider and compares them with what
 * was last shown; followLayout does the placement part at once after a layout. Paint computes the
 * placements afresh, so it can run ahead of the tick; what it then draws in new places is
 * remembered in drawnElsewhere, so that a later repaint erases it. Drawing goes through cached
 * sprites, which are valid for one tint, icon side and pixel scale.
 */
#include "gui/panels/framework/RoutingOverlay.h"

#include "BinaryData.h"
#include "gui/foundation/IconDrawing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <algorithm>

namespace qs::gui
{
namespace
{
juce::String svgText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}
} // namespace

RoutingOverlay::RoutingOverlay (qsCustomLookAndFeel& lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    // The order must match the Icon enum, because a placement's icon value indexes the arrays
    // filled from this list.
    const std::array<juce::String, 5> texts{
        svgText (BinaryData::RouteArrowIcon_svg, BinaryData::RouteArrowIcon_svgSize),
        svgText (BinaryData::RouteStartIcon_svg, BinaryData::RouteStartIcon_svgSize),
        svgText (BinaryData::RouteEndIcon_svg, BinaryData::RouteEndIcon_svgSize),
        svgText (BinaryData::RouteWrapOutIcon_svg, BinaryData::RouteWrapOutIcon_svgSize),
        svgText (BinaryData::RouteWrapInIcon_svg, BinaryData::RouteWrapInIcon_svgSize)};
    for (size_t i = 0; i < texts.size(); ++i)
    {
        sources[i] = parseSvgIcon (texts[i]);
        // The union of all icons' bounds is what gets fitted into the square later, so the icons
        // share one scale and keep their relative sizes and positions.
        if (sources[i] != nullptr)
            iconBounds = iconBounds.isEmpty() ? sources[i]->getDrawableBounds()
                                              : iconBounds.getUnion (sources[i]->getDrawableBounds());
    }
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    start (33, false);
}

RoutingOverlay::~RoutingOverlay()
{
    stopTimer();
}

void RoutingOverlay::setNodeProvider (std::function<std::vector<juce::Rectangle<int>>()> provider)
{
    nodeProvider = std::move (provider);
}

void RoutingOverlay::setLevelProvider (std::function<std::vector<float>()> provider)
{
    levelProvider = std::move (provider);
}

void RoutingOverlay::timerCallback()
{
    if (!qs::core::isHiddenFromView (*this))
        tick();
}

bool RoutingOverlay::tick()
{
    if (settings == nullptr)
        return false;
    if (!settings->enabled)
    {
        if (isVisible())
            setVisible (false);
        return false;
    }
    bool appeared = false;
    if (!isVisible())
    {
        setVisible (true);
        toFront (false);
        appeared = true;
    }
    const auto levels = levelProvider ? levelProvider() : std::vector<float>();
    // An empty list means that no levels are shown, and opacityFor then answers full opacity.
    levelsShown = !levels.empty();
    // Entries that remain keep their smoothed value; new ones start at 0 and rise from there.
    smoothed.resize (levels.size(), 0.0f);
    // The share of the new level taken per tick: smoothing 0 gives 1, which follows at once, and
    // 0.9 gives 0.1. The lower limit of 0.02 keeps the value moving even at smoothing 1.
    const float k = juce::jlimit (0.02f, 1.0f, 1.0f - settings->smoothing);
    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Maps -60..0 to 0..1, so -45 becomes 0.25; values outside are clamped.
        const float target = juce::jlimit (0.0f, 1.0f, (levels[i] + 60.0f) / 60.0f);
        smoothed[i] = (1.0f - k) * smoothed[i] + k * target;
    }

    // The overlay spans the whole page, so only the icons that would look different are repainted:
    // a repaint of the whole overlay would draw every panel beneath it again.
    auto placements = currentPlacements();
    std::vector<int> alphas;
    alphas.reserve (placements.size());
    for (const auto& placement : placements)
        alphas.push_back (alphaFor (placement));
    const bool retinted = laf.textColour != shownTint;
    // Icons drawn elsewhere count as a move even when the placements match again, because their
    // old pixels still have to be cleared.
    const bool moved = placements != shownPlacements || !drawnElsewhere.empty();
    bool changed = appeared;
    if (appeared)
    {
        repaint();
        drawnElsewhere.clear();
    }
    else if (moved || retinted)
    {
        // Worked out before the call below, which replaces the shown placements and empties
        // drawnElsewhere.
        changed = !shownPlacements.empty() || !placements.empty() || !drawnElsewhere.empty();
        repaintMovedIcons (std::move (placements), std::move (alphas));
        shownTint = laf.textColour;
        return changed;
    }
    else
        for (size_t i = 0; i < placements.size(); ++i)
            if (alphas[i] != shownAlphas[i])
            {
                repaint (iconArea (placements[i]));
                changed = true;
            }
    shownPlacements = std::move (placements);
    shownAlphas = std::move (alphas);
    shownTint = laf.textColour;
    return changed;
}

void RoutingOverlay::repaintMovedIcons (std::vector<Placement> placements, std::vector<int> alphas)
{
    // The old places must be read before the members are overwritten below, or nothing would erase
    // the icons there.
    for (const auto* drawn : {&shownPlacements, &drawnElsewhere})
        for (const auto& placement : *drawn)
            repaint (iconArea (placement));
    for (const auto& placement : placements)
        repaint (iconArea (placement));
    drawnElsewhere.clear();
    shownPlacements = std::move (placements);
    shownAlphas = std::move (alphas);
}

// Uses the levels as last smoothed and leaves shownTint alone, so a colour change is still noticed
// by the next tick.
void RoutingOverlay::followLayout()
{
    if (settings == nullptr || !settings->enabled || !isVisible())
        return;
    auto placements = currentPlacements();
    if (placements == shownPlacements && drawnElsewhere.empty())
        return;
    std::vector<int> alphas;
    alphas.reserve (placements.size());
    for (const auto& placement : placements)
        alphas.push_back (alphaFor (placement));
    repaintMovedIcons (std::move (placements), std::move (alphas));
}

std::vector<RoutingOverlay::Placement> RoutingOverlay::currentPlacements() const
{
    if (settings == nullptr || !settings->enabled || !nodeProvider)
        return {};
    const auto nodes = nodeProvider();
    return placeIcons (nodes, laf.uiScale, laf.titleBarHeight, startIconOverride.value_or (chainStart),
                       endIconOverride.value_or (chainEnd));
}

juce::RectangleList<int> RoutingOverlay::getDrawnArea() const
{
    // Shown and elsewhere-drawn icons may still be on screen although the nodes have moved, so
    // their areas are included beside the current ones. Areas that overlap are merged by the list.
    juce::RectangleList<int> drawn;
    for (const auto* placements : {&shownPlacements, &drawnElsewhere})
        for (const auto& placement : *placements)
            drawn.add (iconArea (placement));
    for (const auto& placement : currentPlacements())
        drawn.add (iconArea (placement));
    return drawn;
}

juce::Rectangle<int> RoutingOverlay::iconArea (const Placement& placement) const
{
    // At icon size 11 and scale 1 the side is 15.4; with the extra pixel on both sides it is 17.4,
    // which centred on x 100 covers 91 to 109.
    const float side = iconSide (settings != nullptr ? settings->iconSize : 11.0f, laf.uiScale);
    // One pixel more on each side for the edge smoothing of a square that falls between pixels.
    return juce::Rectangle<float> (side, side)
        .withCentre (placement.centre)
        .expanded (1.0f)
        .getSmallestIntegerContainer();
}

int RoutingOverlay::alphaFor (const Placement& placement) const
{
    // Whole steps let the tick ignore changes too small to see: limits of 0.6 and 1.0 at level 0.5
    // give opacity 0.8, so 204.
    return juce::roundToInt (255.0f * opacityFor (placement.levelEntry));
}

std::vector<RoutingOverlay::Placement>
RoutingOverlay::placeIcons (const std::vector<juce::Rectangle<int>>& nodes, float s, float titleBarHeight,
                            int startIcon, int endIcon)
{
    // Level entry k belongs to the point after k nodes, so n nodes use entries 0 to n. Three nodes
    // with the third on a new row give start 0, arrow 1, wrap-out 2, wrap-in 2 and end 3. Without
    // nodes there are no icons, not even the start and end markers.
    std::vector<Placement> icons;
    const int n = (int)nodes.size();
    if (n == 0)
        return icons;
    const float gap = 10.0f * s;
    auto titleY = [&] (int k) { return (float)nodes[(size_t)k].getY() + s * titleBarHeight * 0.5f; };
    // A node starts a row when its centre lies more than 0.4 of the previous node's height below
    // that node's centre: after a node at y 0 with height 100, the centre must be below 90. Panels
    // of somewhat different heights thus stay on one row. Needs i of at least 1.
    auto startsRow = [&] (int i)
    {
        const auto& r = nodes[(size_t)i];
        const auto& p = nodes[(size_t)i - 1];
        return (float)(r.getHeight() / 2 + r.getY()) >
               (float)(p.getHeight() / 2 + p.getY()) + 0.4f * (float)p.getHeight();
    };

    icons.push_back ({startIcon, {(float)nodes[0].getX() - gap, titleY (0)}, 0});
    int a = 0;
    while (a < n)
    {
        // Nodes a to b form one row; b stops at the last node before a break.
        int b = a;
        while (b + 1 < n && !startsRow (b + 1))
            ++b;
        for (int j = a; j < b; ++j)
        {
            const auto& left = nodes[(size_t)j];
            const auto& right = nodes[(size_t)j + 1];
            icons.push_back ({arrow, {(float)(left.getRight() + right.getX()) / 2.0f, titleY (j)}, j + 1});
        }
        if (b + 1 < n)
        {
            // Both markers stand for the same point in the signal, so they share one level entry
            // and fade together.
            icons.push_back ({wrapOut, {(float)nodes[(size_t)b].getRight() + gap, titleY (b)}, b + 1});
            icons.push_back ({wrapIn, {(float)nodes[(size_t)b + 1].getX() - gap, titleY (b + 1)}, b + 1});
        }
        a = b + 1;
    }
    icons.push_back ({endIcon, {(float)nodes.back().getRight() + gap, titleY (n - 1)}, n});
    return icons;
}

float RoutingOverlay::opacityFor (int levelEntry) const
{
    if (!levelsShown || settings == nullptr)
        return 1.0f;
    // An entry without a level counts as 0 and so gets the minimum opacity.
    const float level =
        levelEntry >= 0 && levelEntry < (int)smoothed.size() ? smoothed[(size_t)levelEntry] : 0.0f;
    return settings->minimumOpacity +
           (settings->maximumOpacity - settings->minimumOpacity) * juce::jlimit (0.0f, 1.0f, level);
}

void RoutingOverlay::retintIfNeeded()
{
    const auto colour = laf.textColour;
    // The null test makes the first call tint the icons even if the text colour equals the initial
    // tintColour.
    if (colour == tintColour && tinted[0] != nullptr)
        return;
    tintColour = colour;
    // Sprites hold pixels in the old colour, so they must go whenever the tint changes.
    sprites.clear();
    for (size_t i = 0; i < sources.size(); ++i)
        tinted[i] = sources[i] != nullptr ? recolouredIcon (*sources[i], colour) : nullptr;
}

// Needs a tinted drawable for the icon and a cache that matches side and pixelScale; paint sees to
// both before it calls. The returned origin holds until the next call, as placements with the same
// icon and fraction share one sprite.
const RoutingOverlay::Sprite& RoutingOverlay::spriteFor (const Placement& placement, float side,
                                                         float pixelScale)
{
    // Where the icon's square falls in physical pixels: its whole-pixel origin and the fraction
    // left over, in 1/64 steps, which the sprite keeps so that it lands exactly where a direct
    // draw would.
    const auto square = juce::Rectangle<float> (side, side).withCentre (placement.centre) * pixelScale;
    const auto origin = juce::Point<int> ((int)std::floor (square.getX()), (int)std::floor (square.getY()));
    // A square at x 10.25 has origin 10 and step 16. A fraction just under 1 can round up to step
    // 64, a full pixel.
    const int fx = juce::roundToInt ((square.getX() - (float)origin.x) * 64.0f);
    const int fy = juce::roundToInt ((square.getY() - (float)origin.y) * 64.0f);
    auto& sprite = sprites[{placement.icon, fx, fy}];
    if (sprite.image.isNull())
    {
        const float physicalSide = side * pixelScale;
        const auto local =
            juce::Rectangle<float> ((float)fx / 64.0f, (float)fy / 64.0f, physicalSide, physicalSide);
        // The two spare pixels hold the offset of up to one pixel and the smoothed edge: a side of
        // 30.8 gives an extent of 33.
        const int extent = (int)std::ceil (physicalSide + 2.0f);
        sprite.image = juce::Image (juce::Image::ARGB, extent, extent, true);
        juce::Graphics g (sprite.image);
        const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                   .getTransformToFit (iconBounds, local);
        tinted[(size_t)placement.icon]->draw (g, 1.0f, transform);
    }
    // Set on each call, also for a cached sprite, since the last user may have been at another
    // place.
    sprite.origin = origin;
    return sprite;
}

void RoutingOverlay::paint (juce::Graphics& g)
{
    if (settings == nullptr || !settings->enabled || !nodeProvider)
        return;
    const auto icons = currentPlacements();
    if (icons.empty())
        return;
    // The nodes have moved since the last repaint. Icons inside the clip region are about to be
    // drawn at places the tick does not know, so they are noted once each.
    if (icons != shownPlacements)
        for (const auto& icon : icons)
            if (g.clipRegionIntersects (iconArea (icon)) &&
                std::find (shownPlacements.begin(), shownPlacements.end(), icon) == shownPlacements.end() &&
                std::find (drawnElsewhere.begin(), drawnElsewhere.end(), icon) == drawnElsewhere.end())
                drawnElsewhere.push_back (icon);
    retintIfNeeded();
    const float side = iconSide (settings->iconSize, laf.uiScale);
    // The lower limit keeps the division by pixelScale below from dividing by zero.
    const float pixelScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Neither value is part of the sprite key, so a change of either empties the whole cache.
    if (side != spriteSide || pixelScale != spritePixelScale)
    {
        sprites.clear();
        spriteSide = side;
        spritePixelScale = pixelScale;
    }
    for (const auto& icon : icons)
    {
        // The start and end overrides can hold any number, so the index is checked before use.
        if (icon.icon < 0 || icon.icon >= (int)tinted.size())
            continue;
        if (tinted[(size_t)icon.icon] == nullptr || iconBounds.isEmpty())
            continue;
        if (!g.clipRegionIntersects (iconArea (icon)))
            continue;
        const auto& sprite = spriteFor (icon, side, pixelScale);
        // Drawn at the icon's opacity in one step: no layer the size of the repaint area.
        g.setOpacity (opacityFor (icon.levelEntry));
        // The sprite is placed in physical pixels and scaled back to the overlay's units: at pixel
        // scale 2, origin 201 lands at 100.5, which the display's scale turns into 201 again.
        g.drawImageTransformed (
            sprite.image, juce::AffineTransform::translation ((float)sprite.origin.x, (float)sprite.origin.y)
                              .scaled (1.0f / pixelScale));
    }
}
} // namespace qs::gui
