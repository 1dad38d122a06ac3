#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qs::gui
{
// An icon parsed from SVG text; null when the text does not parse.
std::unique_ptr<juce::Drawable> parseSvgIcon (const juce::String& svgText);

// A copy of an icon with its recolourable inks (opaque black and 0xFF1C274C) replaced by the colour.
std::unique_ptr<juce::Drawable> recolouredIcon (const juce::Drawable& icon, juce::Colour colour);
} // namespace qs::gui
