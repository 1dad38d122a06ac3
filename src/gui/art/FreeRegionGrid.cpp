/*
 * Rasterises the uncovered rectangles of the art page into a row-major grid of 8-pixel cells and
 * answers point, rectangle and segment queries against it. build must run again whenever the page
 * or the rectangles change, since the queries read only what it stored. The queries err toward
 * free: a rectangle's edge cells count whole, with a margin. When nothing is known about coverage,
 * allFree short-circuits the queries and the cell array stays empty.
 */
#include "gui/art/FreeRegionGrid.h"

#include <cmath>

namespace qs::gui
{
void FreeRegionGrid::build (const juce::Array<juce::Rectangle<int>>& freeRectangles,
                            juce::Rectangle<float> page, bool coverageKnown)
{
    originX = page.getX();
    originY = page.getY();
    width = page.getWidth();
    height = page.getHeight();
    cellSize = 8;
    // The two spare cells take the partial cell at the far edge and a margin: a width of 100 gives
    // 12 + 2 = 14 columns.
    columns = (int)width / 8 + 2;
    rows = (int)height / 8 + 2;
    allFree = freeRectangles.isEmpty() && !coverageKnown;
    if (freeRectangles.isEmpty() && coverageKnown)
    {
        cells.assign ((size_t)(columns * rows), 0);
        visibleX = visibleY = visibleWidth = visibleHeight = 0.0f;
        freeCells = 0;
        return;
    }
    if (allFree)
    {
        // With no cells stored, a query must test allFree before it indexes the array.
        cells.clear();
        visibleX = originX;
        visibleY = originY;
        visibleWidth = width;
        visibleHeight = height;
        freeCells = columns * rows;
        return;
    }

    cells.assign ((size_t)(columns * rows), 0);
    freeCells = 0;
    auto box = freeRectangles.getReference (0).toFloat();
    for (const auto& r : freeRectangles)
        box = box.getUnion (r.toFloat());
    const float left = juce::jmax (originX, box.getX()), top = juce::jmax (originY, box.getY());
    const float right = juce::jmin (originX + width, box.getRight());
    const float bottom = juce::jmin (originY + height, box.getBottom());
    // The union of the rectangles may lie wholly off the page; the visible bounds then become
    // empty instead of getting a negative size.
    if (right - left < 0.0f || bottom - top < 0.0f)
        visibleX = visibleY = visibleWidth = visibleHeight = 0.0f;
    else
    {
        visibleX = left;
        visibleY = top;
        visibleWidth = right - left;
        visibleHeight = bottom - top;
    }

    for (const auto& r : freeRectangles)
    {
        const auto clampColumn = [this] (double v) { return juce::jlimit (0, columns - 1, (int)v); };
        const auto clampRow = [this] (double v) { return juce::jlimit (0, rows - 1, (int)v); };
        // One cell more is marked on the left and top: with the origin at 0, a rectangle from 20
        // to 40 marks columns 1 to 5, pixels 8 to 48.
        const int c0 = clampColumn (std::floor ((r.getX() - originX) / 8.0) - 1.0);
        const int c1 = clampColumn (std::ceil ((r.getRight() - originX) / 8.0));
        const int r0 = clampRow (std::floor ((r.getY() - originY) / 8.0) - 1.0);
        const int r1 = clampRow (std::ceil ((r.getBottom() - originY) / 8.0));
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
            {
                auto& cell = cells[(size_t)(row * columns + column)];
                // Overlapping rectangles reach the same cell more than once, so only its first
                // marking counts.
                if (cell == 0)
                {
                    cell = 1;
                    ++freeCells;
                }
            }
    }
}

bool FreeRegionGrid::cellFree (int column, int row) const noexcept
{
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return false;
    return cells[(size_t)(row * columns + column)] != 0;
}

bool FreeRegionGrid::contains (float x, float y) const noexcept
{
    if (allFree)
        return true;
    return cellFree ((int)((x - originX) / (float)cellSize), (int)((y - originY) / (float)cellSize));
}

bool FreeRegionGrid::intersects (juce::Rectangle<float> rect) const noexcept
{
    if (allFree)
        return true;
    // Clamping keeps the indices inside the array; a rectangle beyond the far edge gets a first
    // column above the last, and the loops do not run.
    const int c0 = juce::jmax (0, (int)((rect.getX() - originX) / (float)cellSize));
    const int c1 = juce::jmin (columns - 1, (int)((rect.getRight() - originX) / (float)cellSize));
    const int r0 = juce::jmax (0, (int)((rect.getY() - originY) / (float)cellSize));
    const int r1 = juce::jmin (rows - 1, (int)((rect.getBottom() - originY) / (float)cellSize));
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column)
            if (cells[(size_t)(row * columns + column)] != 0)
                return true;
    return false;
}

bool FreeRegionGrid::touchesSegment (float x1, float y1, float x2, float y2) const noexcept
{
    if (allFree)
        return true;
    const float length = std::hypot (x2 - x1, y2 - y1);
    // Samples lie less than a cell apart: a length of 20 gives 3 steps and 4 samples. A
    // zero-length segment still tests its point.
    const int steps = juce::jmax (1, (int)(length / (float)cellSize) + 1);
    for (int i = 0; i <= steps; ++i)
    {
        const float t = (float)i / (float)steps;
        const float x = x1 + (x2 - x1) * t, y = y1 + (y2 - y1) * t;
        // A sample left of or above the origin is outside the grid (no truncation toward column 0).
        const float fx = (x - originX) / (float)cellSize, fy = (y - originY) / (float)cellSize;
        if (fx >= 0.0f && fy >= 0.0f && cellFree ((int)fx, (int)fy))
            return true;
    }
    return false;
}
} // namespace qs::gui
