#pragma once

#include "gui/foundation/OpenArea.h"
#include "gui/foundation/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::gui
{
// How the signal path is drawn over a page; the processor keeps one record, the overlay reads it.
struct RoutingOverlaySettings
{
    bool enabled = true;
    float iconSize = 11.0f;
    float minimumOpacity = 0.6f;
    float maximumOpacity = 1.0f;
    float smoothing = 0.0f;
};

// The signal path over a page's panels: an arrow in each gap of a row, wrap-out and wrap-in markers
// where rows break, start and end markers, all at the height of the title bars. While levels are
// shown each icon's opacity follows the level at its point. Never takes mouse clicks.
class RoutingOverlay : public juce::Component, public qs::core::ClockedTimer, public PartlyDrawnComponent
{
public:
    enum Icon
    {
        arrow = 0,
        chainStart = 1,
        chainEnd = 2,
        wrapOut = 3,
        wrapIn = 4
    };

    // One icon to draw: which, where its centre is, and the level entry that sets its opacity.
    struct Placement
    {
        int icon = arrow;
        juce::Point<float> centre;
        int levelEntry = 0;

        bool operator== (const Placement&) const = default;
    };

    explicit RoutingOverlay (qsCustomLookAndFeel& lookAndFeelToUse);
    ~RoutingOverlay() override;

    void setNodeProvider (std::function<std::vector<juce::Rectangle<int>>()> provider);
    void setLevelProvider (std::function<std::vector<float>()> provider);

    // The icons of the nodes (panels in signal order) at a UI scale.
    static std::vector<Placement> placeIcons (const std::vector<juce::Rectangle<int>>& nodes, float scale,
                                              float titleBarHeight, int startIcon, int endIcon);
    // The side of the square an icon is fitted into.
    static float iconSide (float iconSize, float scale) { return juce::jmax (iconSize * scale, 6.0f) * 1.4f; }
    float opacityFor (int levelEntry) const;

    // One UI-clock tick: follows the settings' switch, reads and smooths the levels, and repaints
    // the icons whose opacity, place or colour changed (everything when the overlay just
    // appeared). True when it asked to repaint.
    bool tick();
    // The page was laid out again: repaints where the icons were drawn and where they go now,
    // at once rather than at the next tick, so no icon stays drawn where a panel now stands.
    void followLayout();
    // The clock's tick, skipped while the overlay is hidden (a hidden window draws nothing).
    void timerCallback() override;
    void paint (juce::Graphics&) override;
    // The areas of the icons as the next paint places them, as shown, and as drawn elsewhere.
    juce::RectangleList<int> getDrawnArea() const override;

    // The area an icon drawn at this placement can touch, in the overlay's coordinates.
    juce::Rectangle<int> iconArea (const Placement& placement) const;
    // The icons of the current nodes, as the next paint places them.
    std::vector<Placement> currentPlacements() const;

    const RoutingOverlaySettings* settings = nullptr;
    std::optional<int> startIconOverride, endIconOverride;

    bool areLevelsShown() const noexcept { return levelsShown; }
    const std::vector<float>& getSmoothedLevels() const noexcept { return smoothed; }

private:
    // An icon drawn once at full opacity, at its placement's pixel offset, for the display's pixel
    // scale; painting it is a single image draw at the icon's opacity.
    struct Sprite
    {
        juce::Image image;
        juce::Point<int> origin; // physical pixels
    };

    void retintIfNeeded();
    // Repaints the shown icons, those drawn elsewhere since, and the placements' areas; they
    // become the shown ones.
    void repaintMovedIcons (std::vector<Placement> placements, std::vector<int> alphas);
    int alphaFor (const Placement& placement) const;
    const Sprite& spriteFor (const Placement& placement, float side, float pixelScale);

    qsCustomLookAndFeel& laf;
    std::function<std::vector<juce::Rectangle<int>>()> nodeProvider;
    std::function<std::vector<float>()> levelProvider;
    bool levelsShown = false;
    std::array<std::unique_ptr<juce::Drawable>, 5> sources, tinted;
    juce::Rectangle<float> iconBounds;
    juce::Colour tintColour;
    std::vector<float> smoothed;
    std::vector<Placement> shownPlacements; // as last repainted
    // Icons a paint drew away from the shown placements: the nodes had moved since the last
    // repaint and a repaint of some other part of the page came first.
    std::vector<Placement> drawnElsewhere;
    std::vector<int> shownAlphas; // each shown placement's opacity in 1/255 steps
    juce::Colour shownTint;
    // Sprites by icon and sub-pixel offset, for one side, pixel scale and tint.
    std::map<std::tuple<int, int, int>, Sprite> sprites;
    float spriteSide = 0.0f, spritePixelScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingOverlay)
};
} // namespace qs::gui
