/*
 * Parses SVG text into a drawable and makes tinted copies of one, leaving the icon passed in
 * untouched so that it can be recoloured again.
 */
#include "gui/foundation/IconDrawing.h"

namespace qs::gui
{
std::unique_ptr<juce::Drawable> parseSvgIcon (const juce::String& svgText)
{
    if (auto xml = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

std::unique_ptr<juce::Drawable> recolouredIcon (const juce::Drawable& icon, juce::Colour colour)
{
    auto copy = icon.createCopy();
    copy->replaceColour (juce::Colour (0xFF000000), colour);
    copy->replaceColour (juce::Colour (0xFF1C274C), colour);
    return copy;
}
} // namespace qs::gui
