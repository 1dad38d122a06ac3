#pragma once

#include "gui/art/ArtLayer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qs::gui
{
// One pre-computed soft dot.
struct ArtStamp
{
    int side = 0;
    float offset = 0;
    std::vector<std::uint16_t> coverage;
    // Each row's columns from first to end hold all its coverage (first == end: none).
    std::vector<std::uint16_t> first, end;
};

// A 16-bit coverage raster that many soft dots are splatted into and that becomes one image layer.
// Cells hold coverage only within the 32-column words of each row that a dot or box marked; a
// flush converts those and clears only what its picture held before. Art worker only.
class ArtRaster
{
public:
    int originX = 0, originY = 0, width = 0, height = 0;
    std::vector<std::uint16_t> cells;
    int dirtyMinX = 0, dirtyMinY = 0, dirtyMaxX = 0, dirtyMaxY = 0;
    // The AVX2 form of the flush where the machine runs it, and the skipping of unmarked words;
    // with both off the flush converts every cell of the dirty rectangle one by one.
    bool vectorised = true, skipsBlankWords = true;

    void reset (juce::Rectangle<float> bounds);
    void addDot (float x, float y, float radius, float opacity);
    void addBox (float x, float y, float halfSize, float opacity);
    void flushTo (ArtLayerList& layers, juce::Colour colour, float opacity);

    bool dirtyIsEmpty() const noexcept { return dirtyMaxX <= dirtyMinX || dirtyMaxY <= dirtyMinY; }
    // Which stamp a dot of that radius at that raster position uses (class, quarter offsets).
    static void stampClassFor (float radius, float fx, float fy, int& stampClass, int& qx, int& qy);
    const ArtStamp& stampFor (int stampClass, int qx, int qy);

private:
    static void screen (std::uint16_t& cell, std::uint32_t c) noexcept
    {
        cell = (std::uint16_t) (cell + ((c * (65535u - cell)) >> 16));
    }
    void grow (int x0, int y0, int x1, int y1) noexcept;
    // Marks columns x0 to x1 of rows y0 to y1 as holding coverage.
    void mark (int x0, int y0, int x1, int y1) noexcept;
    void convertRow (std::uint32_t* line, int y, int from, int to, const std::uint32_t* table) const noexcept;

    std::vector<std::unique_ptr<ArtStamp>> stamps;
    juce::Image images[3];
    static constexpr int wordColumns = 32;
    // Per row, a bit for each word of columns: the cells' marked words, and the words each image may
    // hold other than clear pixels in.
    int maskWords = 0;
    std::vector<std::uint64_t> marked, inked[3];
};
} // namespace qs::gui
