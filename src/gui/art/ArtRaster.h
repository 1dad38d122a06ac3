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
};

// A 16-bit coverage raster that many soft dots are splatted into and that becomes one image layer.
// Art worker only.
class ArtRaster
{
public:
    int originX = 0, originY = 0, width = 0, height = 0;
    std::vector<std::uint16_t> cells;
    int dirtyMinX = 0, dirtyMinY = 0, dirtyMaxX = 0, dirtyMaxY = 0;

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

    std::vector<std::unique_ptr<ArtStamp>> stamps;
    juce::Image images[3];
};
} // namespace qs::gui
