#pragma once

#include "gui/foundation/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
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
class RoutingOverlay : public juce::Component, public qs::core::ClockedTimer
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
    // when an icon's opacity changed (or the overlay just appeared). True when it asked to repaint.
    bool tick();
    void timerCallback() override { tick(); }
    void paint (juce::Graphics&) override;

    const RoutingOverlaySettings* settings = nullptr;
    std::optional<int> startIconOverride, endIconOverride;

    bool areLevelsShown() const noexcept { return levelsShown; }
    const std::vector<float>& getSmoothedLevels() const noexcept { return smoothed; }

private:
    void retintIfNeeded();

    qsCustomLookAndFeel& laf;
    std::function<std::vector<juce::Rectangle<int>>()> nodeProvider;
    std::function<std::vector<float>()> levelProvider;
    bool levelsShown = false;
    std::array<std::unique_ptr<juce::Drawable>, 5> sources, tinted;
    juce::Rectangle<float> iconBounds;
    juce::Colour tintColour;
    std::vector<float> smoothed;
    std::vector<int> shownAlphas; // each level entry's opacity in 1/255 steps, as last painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingOverlay)
};
} // namespace qs::gui
