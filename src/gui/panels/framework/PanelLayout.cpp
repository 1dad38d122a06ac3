/*
 * Turns design lengths into pixel rectangles and stores them under names for a panel to place its
 * components by. Scaled does the conversion, and panelSchemeLayout uses it to fill a NamedBounds.
 */
#include "gui/panels/framework/PanelLayout.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
NamedBounds& NamedBounds::add (const juce::String& name, juce::Rectangle<int> bounds)
{
    entries.emplace_back (name, bounds);
    return *this;
}

juce::Rectangle<int> NamedBounds::operator[] (const juce::String& name) const
{
    // When a name was added twice, the first entry wins.
    for (const auto& [key, bounds] : entries)
        if (key == name)
            return bounds;
    return {};
}

bool NamedBounds::contains (const juce::String& name) const
{
    for (const auto& entry : entries)
        if (entry.first == name)
            return true;
    return false;
}

Scaled::Scaled (const qsCustomLookAndFeel* lookAndFeel)
    : s (lookAndFeel != nullptr ? lookAndFeel->uiScale : 1.0f)
{
}

juce::Rectangle<int> Scaled::rect (float x, float y, float width, float height) const
{
    // Each value is truncated separately: at scale 1.5, x 3 and width 5 become 4 and 7, ending at
    // 11, not 12.
    return {(*this) (x), (*this) (y), (*this) (width), (*this) (height)};
}

NamedBounds panelSchemeLayout (Scaled scaled, juce::Rectangle<int> panel, juce::Point<int> stripSize)
{
    const auto width = panel.getWidth();
    const auto four = scaled (4.0f), five = scaled (5.0f), three = scaled (3.0f), forty = scaled (40.0f);
    NamedBounds bounds;
    bounds.add ("frame", {0, 0, width, panel.getHeight()});
    bounds.add ("enable", {four, four, scaled.toggle(), scaled.toggle()});
    // stripSize is already in pixels and is not scaled again.
    bounds.add ("strip", {scaled.toggle() + 2 * four, four, stripSize.x, stripSize.y});
    bounds.add ("inputMeter", {five, forty, three, scaled.knob()});
    bounds.add ("outputMeter", {width - five - three, forty, three, scaled.knob()});
    return bounds;
}
} // namespace qs::gui
