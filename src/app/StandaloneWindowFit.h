#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace juce
{
class StandaloneFilterWindow;
}

namespace qs::cli
{
// How large the standalone window's editor is drawn and where the window goes, so that the whole
// window, its own frame (title bar, notice bar, border) included, lies on the display it opens on.
// Needs no display: the caller measures the display and the frame.
struct StandaloneWindowFit
{
    // The largest of the scales 1, 0.95, 0.9, ... 0.55 at which the editor of that design size
    // with the frame around it fits the usable area; 0.5 when none does.
    static float scaleFor (juce::Rectangle<int> usableArea, juce::BorderSize<int> frame,
                           juce::Point<int> designSize);

    // The window's bounds: centred in the usable area, or at the remembered top-left when there is
    // one; moved inside the area as far as its size allows, its top-left corner always inside.
    static juce::Rectangle<int> placeWindow (juce::Rectangle<int> usableArea, juce::Point<int> windowSize,
                                             std::optional<juce::Point<int>> rememberedTopLeft);
};

// Measures the window's frame around its editor and the display it is on, takes the scale that
// fits when the editor's scale came from the display (none stored or chosen), and places the
// window. Runs once, before the window shows.
void fitStandaloneWindowToDisplay (juce::StandaloneFilterWindow& window, bool scaleFromDisplay);
} // namespace qs::cli
