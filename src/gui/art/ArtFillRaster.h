#pragma once

#include "gui/art/ArtStrokeRaster.h"
#include "gui/art/ArtTileQueue.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace qs::gui
{
// Fills paths straight into a picture's pixels, as the framework's fill leaves them (the path's
// winding rule, each pixel taking the share of its area inside, the framework's own flattening of
// curves), faster than the framework's edge table over the path's whole box: each edge adds its
// signed area to the tiles it crosses, a row of tiles at a time, and a sweep along the row turns the
// running sums into coverage. The kept layers are blended tile by tile, as the stroke raster blends
// its own, in tiles of the stroke raster's size (so that the inked tiles of both read alike). Where
// edges cross inside a pixel the windings are summed over the whole pixel before the rule is taken.
// A sub-path with a point that is not finite (or not once transformed) is left out whole, the rest
// of the path drawn. Art worker only.
class ArtFillRaster
{
public:
    // Sizes the raster for a picture of that size; nothing is kept.
    void setSize (int width, int height);

    // Adds the path's fill, after the transform (to picture pixels), to the layer (whose winding
    // rule is the last path's).
    void addFill (const juce::Path& path, const juce::AffineTransform& transform);

    // Keeps the layer, to be blended in that colour by blendQueued, and starts a new one.
    void queueBlend (juce::Colour colour);
    // Blends the kept layers over a picture of any format (at least the raster's size) in the order
    // they were kept, each picture tile taking all of its layers in one pass. beforeTile (context,
    // tile), when given, is called for each tile just before its blend.
    void blendQueued (juce::Image::BitmapData& picture, void (*beforeTile) (void*, int) = nullptr,
                      void* context = nullptr);
    // The coverage tiles the kept layers hold.
    int getQueuedTileCount() const noexcept { return tiles.size(); }

    // Tiles left bare (none when null; of the raster's size, kept by the caller): their coverage is
    // swept only for the winding it carries along the row, and never kept or blended.
    void setHiddenTiles (const ArtHiddenTiles* hiddenTiles) noexcept { hidden = hiddenTiles; }

    // Whether the blend takes the machine's vector form (the same picture).
    bool vectorised = true;

    // As ArtStrokeRaster::getInkedTiles: the words of each tile a blend has laid coverage over
    // since the mask was last cleared.
    const std::vector<std::uint32_t>& getInkedTiles() const noexcept { return tileInked; }
    void clearInkedTiles() { std::fill (tileInked.begin(), tileInked.end(), 0u); }

private:
    static constexpr int tileWidth = ArtTileQueue::tileWidth, tileHeight = ArtTileQueue::tileHeight,
                         tileBytes = ArtTileQueue::tileBytes;

    // An edge within columns 0 to width (past the right edge cut off, left of the left edge moved
    // onto it, where it still turns the winding of the pixels to its right).
    void addEdge (float x0, float y0, float x1, float y1);
    // Keeps the part of such an edge within rows 0 to height for the sweep, if any.
    void addLine (float x0, float y0, float x1, float y1);
    struct Edge
    {
        float x0, y0, y1, dxdy, direction; // x0 at y0, 0 <= y0 < y1 <= height
    };
    // Adds the edge's signed areas within rows top to bottom (one row of tiles) to the sums.
    void coverBand (const Edge& edge, int top, int bottom);
    // Column's sums in the row of tiles being swept, clear ones given if it has none.
    float* takeSums (int column)
    {
        const int block = columnSum[(size_t)column];
        return block >= 0 ? sums.data() + (size_t)block * tileBytes : giveSums (column);
    }
    float* giveSums (int column);
    // The layer's edges, row of tiles by row, swept into coverage tiles and kept.
    void sweepLayer (int layer);
    void sweepBand (int row, int layer);
    // A coverage tile kept for that layer (its bytes to be written), and the last one given back.
    std::uint8_t* keepTile (int tile, int layer);
    void dropTile() noexcept;
    std::uint8_t level (float winding) const noexcept;

    int width = 0, height = 0, tileColumns = 0, tileRows = 0;
    bool evenOdd = false;
    std::vector<Edge> edges, sortedEdges, active; // of the layer being added
    std::vector<int> edgeStarts;
    // The signed areas of the row of tiles being swept, in tiles of floats column by column (a
    // column's rows together), given out as its edges reach them.
    std::vector<float> sums;
    std::vector<int> columnSum; // by column: its sums, or -1
    std::vector<int> touchedColumns;
    // The kept layers' coverage tiles.
    ArtTileQueue tiles;
    std::vector<std::uint32_t> tileInked;
    const ArtHiddenTiles* hidden = nullptr;
    std::uint8_t hiddenCoverage[tileBytes]; // a hidden tile's sweep, not kept
};
} // namespace qs::gui
