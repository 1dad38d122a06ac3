#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qs::gui
{
// A coarse grid of the part of the art page that no control covers, so that modes can skip
// drawing under opaque panels. With no free rectangles given everything counts as free.
struct FreeRegionGrid
{
    std::vector<unsigned char> cells;
    float originX = 0, originY = 0, width = 0, height = 0;
    float visibleX = 0, visibleY = 0, visibleWidth = 0, visibleHeight = 0;
    int columns = 0, rows = 0;
    int cellSize = 8;
    int freeCells = 0;
    bool allFree = true;

    // coverageKnown: the editor reported what covers the page, so an empty list means the whole
    // page is covered (nothing free) rather than that nothing is known (everything free).
    void build (const juce::Array<juce::Rectangle<int>>& freeRectangles, juce::Rectangle<float> page,
                bool coverageKnown = false);

    bool contains (float x, float y) const noexcept;
    bool intersects (juce::Rectangle<float> rect) const noexcept;
    bool touchesSegment (float x1, float y1, float x2, float y2) const noexcept;

    juce::Rectangle<float> getVisibleBounds() const noexcept
    {
        return {visibleX, visibleY, visibleWidth, visibleHeight};
    }

private:
    bool cellFree (int column, int row) const noexcept;
};
} // namespace qs::gui
