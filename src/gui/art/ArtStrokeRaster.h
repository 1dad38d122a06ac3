#pragma once

#include "gui/art/ArtTileQueue.h"
#include "gui/art/ArtVectorForm.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace qs::gui
{
// Whether the points run[1] to run[count - 1] lie within straightness of the line from run[0] to
// end, each ahead of the one before: the run may then be drawn as that one line. A point that is not
// finite, or so far that the sums overflow, never counts as straight.
inline bool staysStraight (const juce::Point<float>* run, int count, juce::Point<float> end,
                           float straightness) noexcept
{
    const auto start = run[0];
    const float dx = end.x - start.x, dy = end.y - start.y, length2 = dx * dx + dy * dy;
    if (!(length2 > 1.0e-12f && length2 <= std::numeric_limits<float>::max()))
        return false;
    const float limit = straightness * straightness * length2;
    float along = 0.0f;
    for (int i = 1; i < count; ++i)
    {
        const float ex = run[i].x - start.x, ey = run[i].y - start.y;
        const float cross = ex * dy - ey * dx, dot = ex * dx + ey * dy;
        if (!(cross * cross <= limit && dot >= along && dot <= length2))
            return false;
        along = dot;
    }
    return true;
}

// Strokes paths with round joins and caps straight into a single-channel picture, much faster than
// outlining the stroke and filling the outline: each segment adds its pixels' covered area to a
// layer buffer (a pixel takes the most any segment of the layer gives it), and the finished layer
// is laid over the picture at one opacity as a fill would be. Art worker only.
class ArtStrokeRaster
{
public:
    // Whether strokes of that width (picture pixels) are drawn faster here than by the framework's
    // outline and fill: up to a few pixels they are; wider ones cover many pixels per edge.
    static bool suits (float width) noexcept { return width <= 4.5f; }

    // Sizes the layer buffer for a picture of that size; the buffer starts clear.
    void setSize (int width, int height);

    // Adds the path's stroke, after the transform, of that width (in picture pixels) to the layer.
    void addStroke (const juce::Path& path, const juce::AffineTransform& transform, float width);

    // Lays the layer over the picture (single channel, at least the raster's size) at that alpha
    // and clears the layer.
    void screenInto (juce::Image::BitmapData& picture, juce::uint8 alpha);

    // Lays the layer over a picture of any format (at least the raster's size) in that colour, as
    // the framework's fill of the stroke's outline would blend it (after any kept layers), and
    // clears the layer.
    void blendInto (juce::Image::BitmapData& picture, juce::Colour colour);

    // Keeps the layer, to be blended in that colour by blendQueued, and starts a new one.
    void queueBlend (juce::Colour colour);
    // Blends the kept layers in the order they were kept, as blendInto one by one would, each
    // picture tile taking all of its layers in one pass.
    // beforeTile (context, tile), when given, is called for each tile just before its blend.
    void blendQueued (juce::Image::BitmapData& picture, void (*beforeTile) (void*, int) = nullptr,
                      void* context = nullptr);
    // The coverage tiles the kept layers hold (tileBytes each).
    int getQueuedTileCount() const noexcept { return tiles.size(); }

    // Tiles no segment covers (none when null; of the raster's size, kept by the caller): they take
    // no coverage tile, so nothing is blended into them.
    void setHiddenTiles (const ArtHiddenTiles* hiddenTiles) noexcept { hidden = hiddenTiles; }

    // Whether runs of pixels are covered, screened and blended eight or more at a time where the
    // machine allows it (artVectorFormRuns); the same picture either way.
    bool vectorised = true;

    // Tiles of this size, row by row, that a blend or screen has laid coverage over since the mask
    // was last cleared: one entry a tile, bit 4 r + w set where word w (pixels 8 w to 8 w + 7) of
    // the tile's row r was inked.
    static constexpr int inkTileWidth = ArtTileQueue::tileWidth, inkTileHeight = ArtTileQueue::tileHeight;
    static constexpr std::uint32_t wholeTile = ArtTileQueue::wholeTile;
    const std::vector<std::uint32_t>& getInkedTiles() const noexcept { return tileInked; }
    void clearInkedTiles() { std::fill (tileInked.begin(), tileInked.end(), 0u); }

    // One segment's terms, as its rows are covered.
    struct SegmentRun
    {
        static constexpr int steps = 128;     // table entries a square pixel of squared distance
        const std::uint8_t* shares = nullptr; // levels by squared distance; the last entry is 0
        float x0 = 0, dx = 0, dy = 0, inverseLength2 = 0, last = 0;
    };
    // A segment's columns from to to of one word of eight (columns x to x + 7, all within one
    // tile) of one row, the word at byte at of the coverage tiles; ey is the row's centre less the
    // segment's start.
    struct CoverWord
    {
        size_t at;
        int x, from, to;
        float ey;
    };

    // A narrow segment's columns from to to (eight at most, within one tile column) on its rows
    // yStart to yEnd: each tile row's word of columns x to x + 7 of its row 0 at words[tile row
    // less yStart's], a scratch tile's where the tile is hidden. y0 is the segment's start.
    struct NarrowRows
    {
        std::uint8_t* const* words = nullptr;
        int x = 0, from = 0, to = 0, yStart = 0, yEnd = 0;
        float y0 = 0;
    };

private:
    bool cutToPicture (float& x0, float& y0, float& x1, float& y1, float margin) const noexcept;
    // Covers one segment's words.
    void coverWords (const SegmentRun& s, const CoverWord* words, size_t count) noexcept;
    // A segment's terms and the box of pixels within its reach.
    struct SegmentSetup
    {
        SegmentRun run;
        float y0 = 0, nx = 0, ny = 0, reach = 0, left = 0, right = 0;
        int rowStart = 0, rowEnd = 0, columnStart = 0, columnEnd = 0;
    };
    // Sets a segment up; whether it covers any pixel.
    bool setUpSegment (float x0, float y0, float x1, float y1, float halfWidth, SegmentSetup& segment);
    // Adds a segment's coverage, in the plain form or the wide one (whose narrow segments are
    // covered a run at a time, up to four columns two rows a vector, and whose steps are built for
    // the wide machine: the same values).
    template <bool wideForm> void coverSegment (const SegmentSetup& segment);
    void addSegment (float x0, float y0, float x1, float y1, float halfWidth);
#if QS_ART_VECTOR
    // The wide form covers each segment once the next is set up, the last by finishSegmentsWide.
    __attribute__ ((target ("avx2"))) void addSegmentWide (float x0, float y0, float x1, float y1,
                                                           float halfWidth);
    __attribute__ ((target ("avx2"))) void finishSegmentsWide();
    SegmentSetup pending; // set up, not yet covered
    bool pendingDrawn = false;
#endif
    // Tile n's coverage tile in the layer, a clear one given if it has none.
    int takeTile (int n)
    {
        const int block = tileBlock[(size_t)n];
        return block >= 0 ? block : takeClearTile (n);
    }
    // Gives tile n a clear coverage tile.
    int takeClearTile (int n);
    // The words of eight of a coverage tile that hold any coverage (bit 4 r + w, as tileInked).
    std::uint32_t inkedWordsOf (const std::uint8_t* tile) const noexcept;
    std::uint8_t* tileCoverage (int block) noexcept
    {
        return tiles.coverage (block);
    }
    // Calls function (coverage row, y, x0, x1) for each row of each touched tile, in memory order
    // (the row's entry 0 is pixel x0); the layer is cleared afterwards.
    template <typename RowFunction> void forEachTouchedRow (RowFunction&& function);
    // Frees the layers' coverage tiles once none is kept and none is being added.
    void releaseTiles() noexcept;
    bool hiddenTile (int n) const noexcept
    {
        return hidden != nullptr && hidden->at (n);
    }

    static constexpr int tileWidth = inkTileWidth, tileHeight = inkTileHeight, tableSteps = SegmentRun::steps,
                         slopeClasses = 16;
    struct ShareTable
    {
        float half = 0;
        int length = 0;
        std::vector<std::uint8_t> shares;
    };
    std::vector<ShareTable> tables;
    const ShareTable* current = nullptr;
    int width = 0, height = 0, tileColumns = 0, tileRows = 0;
    // Coverage lives in tiles of tileBytes, row by row within the tile, given out as a layer's
    // segments reach them: a tile's rows lie together, and the kept layers' tiles stay apart.
    static constexpr int tileBytes = ArtTileQueue::tileBytes;
    ArtTileQueue tiles;
    std::vector<int> tileBlock; // by picture tile: its coverage tile in the layer being added, or -1
    std::vector<std::uint32_t> tileInked;
    std::vector<int> touchedTiles;       // of the layer being added
    std::vector<CoverWord> segmentWords; // of the segment being added
#if QS_ART_VECTOR
    // The wide form's narrow segment: by tile row, its word.
    std::vector<std::uint8_t*> narrowWords;
    // Where words in hidden tiles are covered: its bytes are never used.
    std::uint8_t hiddenScratch[tileBytes] = {};
#endif
    const ArtHiddenTiles* hidden = nullptr;
};
} // namespace qs::gui
