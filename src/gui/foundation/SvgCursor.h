#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// A mouse cursor of size x size pixels from an SVG drawing: black is recoloured to the fill colour,
// a one-pixel outline is added when the outline colour differs, and a negative hotspot coordinate
// asks for the drawing's extreme point in that direction. Falls back to the crosshair cursor.
juce::MouseCursor createSvgCursor (const char* svgText, int length, int size, int hotspotX, int hotspotY,
                                   juce::Colour fillColour, juce::Colour outlineColour);

// The cursor image and hotspot, as the cursor is made from them; an invalid image on failure.
struct SvgCursorImage
{
    juce::Image image;
    juce::Point<int> hotspot;
};
SvgCursorImage renderSvgCursor (const char* svgText, int length, int size, int hotspotX, int hotspotY,
                                juce::Colour fillColour, juce::Colour outlineColour);
} // namespace qs::gui
