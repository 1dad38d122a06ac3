#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace qs::gui
{
// Where two pictures may differ, in cells of one size from the top left: outside the marked cells
// their pixels are known to be equal, and they are not compared there.
struct PossibleChanges
{
    int cellWidth = 0, cellHeight = 0, columns = 0;
    std::vector<std::uint32_t> cells; // row by row; non-zero where the pictures may differ
    // Where above 0, a cell's bits mark its parts, partsAcross to a pixel row, each
    // cellWidth / partsAcross pixels wide: bit r * partsAcross + p for part p of row r. Otherwise
    // any bit marks the whole cell.
    int partsAcross = 0;
};

// Where a new picture differs from the one shown before it, so that a frame repaints only what
// moved: the picture is cut into tiles, changed tiles in a row merge into spans and equal spans in
// following rows into one rectangle, which then shrinks to the bounds of the pixels that changed
// in it. Past maxRectangles the tiles double in size until the list fits. Pictures of different
// sizes or formats, or a missing one, differ everywhere.
juce::RectangleList<int> findChangedArea (const juce::Image& before, const juce::Image& after,
                                          int tileSize = 32, int maxRectangles = 1024,
                                          const PossibleChanges* possible = nullptr);

// The area of a picture of that size within the marked cells, without a compare: each cell's
// marked parts, bounded, cut into tiles and merged as findChangedArea merges them. Marks that do
// not cover the picture give all of it.
// Each rectangle of the area less its rows at the top and bottom in which the two pictures (of one
// size and format) agree; a rectangle equal throughout is left out.
juce::RectangleList<int> withoutEqualRows (const juce::Image& before, const juce::Image& after,
                                           const juce::RectangleList<int>& area);

juce::RectangleList<int> changedAreaOf (const PossibleChanges& possible, juce::Rectangle<int> bounds,
                                        int tileSize = 32, int maxRectangles = 1024);
} // namespace qs::gui
