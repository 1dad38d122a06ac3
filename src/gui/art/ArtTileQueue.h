#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qs::gui
{
// The tiles of a picture (ArtTileQueue's, row by row) that opaque components in front of it cover
// whole, so that nothing drawn into them is seen: the rasters leave them out. Art worker only.
class ArtHiddenTiles
{
public:
    // The tiles of a picture of that size (its pixels) that lie wholly within the covered area of
    // the page (page coordinates, the picture drawn at that pixel scale). At a scale that is not
    // whole the picture's pixels are shown resampled: the area is taken a few pixels smaller.
    void cover (const juce::RectangleList<int>& coveredOnPage, float pixelScale, int width, int height);
    void clear() noexcept { cover ({}, 1.0f, 0, 0); }

    int getColumns() const noexcept { return columns; }
    int getRows() const noexcept { return rows; }
    bool any() const noexcept { return hiddenCount > 0; }
    // Whether the mask is for a picture of that size.
    bool fits (int width, int height) const noexcept
    {
        return width == pictureWidth && height == pictureHeight;
    }
    bool at (int n) const noexcept { return hidden[(size_t)n] != 0; }
    // Whether every tile of the box (picture pixels, right and bottom ends excluded) is hidden:
    // its tiles counted from the sums at its corners. Asked for each segment a raster draws.
    bool covers (int x0, int y0, int x1, int y1) const noexcept
    {
        if (hiddenCount == 0 || x1 <= x0 || y1 <= y0)
            return false;
        const int c0 = std::max (0, x0) / tileWidth, c1 = std::min (columns, (x1 - 1) / tileWidth + 1);
        const int r0 = std::max (0, y0) / tileHeight, r1 = std::min (rows, (y1 - 1) / tileHeight + 1);
        if (c1 <= c0 || r1 <= r0)
            return false;
        const auto *const top = sums.data() + r0 * (columns + 1), *const bottom =
                                                                      sums.data() + r1 * (columns + 1);
        return bottom[c1] - top[c1] - bottom[c0] + top[c0] == (c1 - c0) * (r1 - r0);
    }
    // The hidden tiles as rectangles of picture pixels: runs of a tile row, runs of equal runs in
    // the rows below merged.
    const juce::RectangleList<int>& getArea() const noexcept { return area; }

private:
    static constexpr int tileWidth = 32, tileHeight = 8; // ArtTileQueue's
    int pictureWidth = 0, pictureHeight = 0, columns = 0, rows = 0, hiddenCount = 0;
    std::vector<std::uint8_t> hidden;
    std::vector<int> sums; // (columns + 1) by (rows + 1): hidden tiles above and left of each corner
    juce::RectangleList<int> area;
};

// The coverage tiles a raster keeps for its layers until they are blended, and their blend: each
// picture tile takes all of its layers in one pass, in the order the layers were kept. A tile's
// coverage lies row by row (tileWidth bytes a row); its inked words (bit 4 r + w set where pixels
// 8 w to 8 w + 7 of row r may hold coverage) bound what the blend visits. Art worker only.
class ArtTileQueue
{
public:
    static constexpr int tileWidth = 32, tileHeight = 8, tileBytes = tileWidth * tileHeight;
    static constexpr std::uint32_t wholeTile = 0xFFFFFFFFu;

    // Sizes the queue for a picture of that size and drops what it keeps.
    void setSize (int width, int height);
    // The picture's tiles across and down.
    int getColumns() const noexcept { return tileColumns; }
    int getRows() const noexcept { return tileRows; }

    // Room for that many more coverage tiles.
    void reserveBlocks (int count);
    // A coverage tile (its bytes not cleared), given after the ones in use.
    int takeBlock()
    {
        reserveBlocks (1);
        return blockCount++;
    }
    void dropLastBlock() noexcept { --blockCount; }
    // Frees every coverage tile.
    void releaseBlocks() noexcept { blockCount = 0; }
    std::uint8_t* blockData() noexcept { return blocks.data(); }
    std::uint8_t* coverage (int block) noexcept { return blocks.data() + (size_t)block * tileBytes; }

    // Starts a layer to be blended in that colour; its index.
    int addLayer (juce::Colour colour);
    // Keeps a coverage tile of that layer for picture tile n.
    void keep (int n, int layer, int block, std::uint32_t words)
    {
        queued.push_back ({n, layer, block, words});
    }
    void dropLast() noexcept { queued.pop_back(); }
    bool empty() const noexcept { return queued.empty(); }
    int size() const noexcept { return (int)queued.size(); }

    // Blends the kept tiles over a picture of any format (at least the queue's size), the wide
    // form where vectorised and the machine allows it, and forgets them (their coverage tiles
    // stay taken). beforeTile (context, tile), when given, is called for each tile just before
    // its blend.
    void blend (juce::Image::BitmapData& picture, bool vectorised, void (*beforeTile) (void*, int),
                void* context);

    // Words of a picture still to be copied back from a background of its format and size: one
    // entry a tile, row by row, marked as inked words are.
    struct TileStart
    {
        const juce::Image::BitmapData* background;
        juce::Image::BitmapData* picture;
        std::uint32_t* stale;
        // Null, or by tile: the one 32-bit pixel the background holds throughout it, else 0.
        // Such a tile's words are filled with it rather than read.
        const std::uint32_t* oneColour = nullptr;
        // Whether the wide form may copy, where the machine allows it (the same pixels).
        bool vectorised;
    };
    // Copies back tile n's stale words (each run of them at once) and clears their marks. Called
    // from a blend's beforeTile, the copy's reads all go out before the tile's blend, which then
    // finds its pixels at hand.
    static void startTile (void* start, int n);

private:
    // Puts the kept tiles in memory order, each tile's layers in the order they were kept.
    void sort();
    // Asks for a tile's pixels ahead of their blend.
    void prefetchTile (const juce::Image::BitmapData& picture, int tile) const noexcept;
    static constexpr size_t prefetchAhead = 4;
    static constexpr size_t coverageAhead = 8; // queue entries whose coverage is asked for ahead
    template <typename Pixel>
    void blendTiles (juce::Image::BitmapData& picture, bool vectorised, void (*beforeTile) (void*, int),
                     void* context);
    // Tile n's corner and ends in a picture of that size.
    struct TileBox
    {
        int x0, y0, x1, y1;
    };
    static TileBox boxOf (int n, int width, int height) noexcept;

    int width = 0, height = 0, tileColumns = 0, tileRows = 0, tileCount = 0;
    std::vector<std::uint8_t> blocks;
    int blockCount = 0;
    struct QueuedTile
    {
        int tile, layer, block;
        std::uint32_t words;
    };
    std::vector<QueuedTile> queued, sortedQueue;
    std::vector<int> tileStarts;
    std::vector<juce::PixelARGB> colours; // by kept layer
};
} // namespace qs::gui
