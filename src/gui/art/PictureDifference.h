#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qs::gui
{
// Where a new picture differs from the one shown before it, in whole tiles of its pixels, so that
// a frame repaints only what moved. Tiles in a row merge into spans and equal spans in following
// rows into one rectangle; past maxRectangles the tiles double in size until the list fits.
// Pictures of different sizes or formats, or a missing one, differ everywhere.
juce::RectangleList<int> findChangedArea (const juce::Image& before, const juce::Image& after,
                                          int tileSize = 32, int maxRectangles = 256);
} // namespace qs::gui
