#include "gui/panels/framework/RoutingOverlay.h"

#include "BinaryData.h"
#include "gui/foundation/IconDrawing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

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
    const std::array<juce::String, 5> texts{
        svgText (BinaryData::RouteArrowIcon_svg, BinaryData::RouteArrowIcon_svgSize),
        svgText (BinaryData::RouteStartIcon_svg, BinaryData::RouteStartIcon_svgSize),
        svgText (BinaryData::RouteEndIcon_svg, BinaryData::RouteEndIcon_svgSize),
        svgText (BinaryData::RouteWrapOutIcon_svg, BinaryData::RouteWrapOutIcon_svgSize),
        svgText (BinaryData::RouteWrapInIcon_svg, BinaryData::RouteWrapInIcon_svgSize)};
    for (size_t i = 0; i < texts.size(); ++i)
    {
        sources[i] = parseSvgIcon (texts[i]);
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
    bool changed = false;
    if (!isVisible())
    {
        setVisible (true);
        toFront (false);
        changed = true;
    }
    const auto levels = levelProvider ? levelProvider() : std::vector<float>();
    levelsShown = !levels.empty();
    smoothed.resize (levels.size(), 0.0f);
    const float k = juce::jlimit (0.02f, 1.0f, 1.0f - settings->smoothing);
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const float target = juce::jlimit (0.0f, 1.0f, (levels[i] + 60.0f) / 60.0f);
        smoothed[i] = (1.0f - k) * smoothed[i] + k * target;
    }

    // The overlay spans the whole page: a repaint that would draw the same icons again redraws
    // every panel beneath it for nothing.
    std::vector<int> alphas;
    alphas.reserve (smoothed.size() + 1);
    alphas.push_back (levelsShown ? 1 : 0);
    for (int i = 0; i <= (int)smoothed.size(); ++i)
        alphas.push_back (juce::roundToInt (255.0f * opacityFor (i)));
    if (alphas != shownAlphas)
    {
        shownAlphas = std::move (alphas);
        changed = true;
    }
    if (changed)
        repaint();
    return changed;
}

std::vector<RoutingOverlay::Placement>
RoutingOverlay::placeIcons (const std::vector<juce::Rectangle<int>>& nodes, float s, float titleBarHeight,
                            int startIcon, int endIcon)
{
    std::vector<Placement> icons;
    const int n = (int)nodes.size();
    if (n == 0)
        return icons;
    const float gap = 10.0f * s;
    auto titleY = [&] (int k) { return (float)nodes[(size_t)k].getY() + s * titleBarHeight * 0.5f; };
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
    const float level =
        levelEntry >= 0 && levelEntry < (int)smoothed.size() ? smoothed[(size_t)levelEntry] : 0.0f;
    return settings->minimumOpacity +
           (settings->maximumOpacity - settings->minimumOpacity) * juce::jlimit (0.0f, 1.0f, level);
}

void RoutingOverlay::retintIfNeeded()
{
    const auto colour = laf.textColour;
    if (colour == tintColour && tinted[0] != nullptr)
        return;
    tintColour = colour;
    for (size_t i = 0; i < sources.size(); ++i)
        tinted[i] = sources[i] != nullptr ? recolouredIcon (*sources[i], colour) : nullptr;
}

void RoutingOverlay::paint (juce::Graphics& g)
{
    if (settings == nullptr || !settings->enabled || !nodeProvider)
        return;
    const auto nodes = nodeProvider();
    if (nodes.empty())
        return;
    retintIfNeeded();
    const float s = laf.uiScale;
    const float side = iconSide (settings->iconSize, s);
    const auto icons = placeIcons (nodes, s, laf.titleBarHeight, startIconOverride.value_or (chainStart),
                                   endIconOverride.value_or (chainEnd));
    for (const auto& icon : icons)
    {
        if (icon.icon < 0 || icon.icon >= (int)tinted.size())
            continue;
        const auto& drawable = tinted[(size_t)icon.icon];
        if (drawable == nullptr || iconBounds.isEmpty())
            continue;
        const auto square = juce::Rectangle<float> (side, side).withCentre (icon.centre);
        const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                   .getTransformToFit (iconBounds, square);
        drawable->draw (g, opacityFor (icon.levelEntry), transform);
    }
}
} // namespace qs::gui
