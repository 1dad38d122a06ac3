#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small readings shared by the look and feel's drawing code.
namespace qs::gui
{
// A component property read as a switch; missing reads as false.
inline bool readSwitch (const juce::Component& c, const char* name)
{
    return (bool)c.getProperties().getWithDefault (name, false);
}

// Enabled itself and in its parent.
inline bool isEnabledWithParent (const juce::Component& c)
{
    return c.isEnabled() && (c.getParentComponent() == nullptr || c.getParentComponent()->isEnabled());
}

// Each channel c becomes 255 - (255 - c) / (1 + amount); alpha is kept.
inline juce::Colour brighterBy (juce::Colour colour, float amount)
{
    const auto channel = [amount] (juce::uint8 c)
    { return (juce::uint8)juce::jlimit (0, 255, (int)(255.0f - (255.0f - (float)c) / (1.0f + amount))); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()),
                         colour.getAlpha());
}

// An alpha of 0..1 as a byte: 0 at or below 0, 255 at or above 1, rounded between.
inline juce::uint8 alphaByte (float alpha)
{
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return (juce::uint8)juce::roundToInt (alpha * 255.0f);
}
} // namespace qs::gui
