#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qs::gui
{
// Where the visualiser's controls and its display sit, for a size and UI scale: a row of
// controls (each half's mode over that half; lengths, sync, link, pause and maximise at the right)
// over the display.
struct VisualizerLayout
{
    juce::Rectangle<int> leftMode, rightMode, bufferLength, fftLength, sync, link, pause, maximise, display;

    static VisualizerLayout compute (int width, int height, float scale);
};
} // namespace qs::gui
