/*
 * Turns the difference between two pictures, or a set of marked cells, into a short list of pixel
 * rectangles. Both routes fill a TileGrid, which holds for each tile the bounds of its changed
 * pixels: findChangedArea fills it by comparing rows, changedAreaOf from the marks alone. The grid
 * then goes through fitted, which merges tiles into rectangles and halves the grid's resolution
 * while there are too many. withoutEqualRows stands apart from the grid and trims rectangles that
 * already exist. Tile boxes are in pixels from the picture's top left and stay inside their own
 * tile, and the merging relies on that.
 */
#include "gui/art/PictureDifference.h"

#include "gui/art/ArtVectorForm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace qs::gui
{
namespace
{
// One box per tile, stored row by row. There is no separate changed flag: an empty box is what
// marks a tile as unchanged, so whatever fills the grid must never store an empty box for a tile
// that changed.
struct TileGrid
{
    int tile = 1, columns = 0, rows = 0;
    std::vector<juce::Rectangle<int>> changed; // the bounds of each tile's changed pixels

    const juce::Rectangle<int>& box (int column, int row) const
    {
        return changed[(size_t)(row * columns + column)];
    }
    bool at (int column, int row) const { return !box (column, row).isEmpty(); }
};

// Whether two runs of bytes differ; whole words first, without a branch per word.
bool differ (const juce::uint8* a, const juce::uint8* b, size_t bytes)
{
    // The runs are read through memcpy because a row's tile need not start on an eight-byte
    // boundary. Up to seven bytes are left for the second loop: a run of 20 bytes is two words and
    // four single bytes.
    const size_t words = bytes / sizeof (juce::uint64);
    juce::uint64 any = 0;
    for (size_t i = 0; i < words; ++i)
    {
        juce::uint64 x, y;
        std::memcpy (&x, a + i * sizeof (x), sizeof (x));
        std::memcpy (&y, b + i * sizeof (y), sizeof (y));
        any |= x ^ y;
    }
    for (size_t i = words * sizeof (juce::uint64); i < bytes; ++i)
        any |= (juce::uint64) (a[i] ^ b[i]);
    return any != 0;
}

// The first and the last differing byte of two runs known to differ, a word at a time from each
// end (the lowest address is a word's lowest byte).
std::pair<size_t, size_t> differingEnds (const juce::uint8* a, const juce::uint8* b, size_t bytes)
{
    const auto wordAt = [&] (size_t i)
    {
        juce::uint64 x, y;
        std::memcpy (&x, a + i, sizeof (x));
        std::memcpy (&y, b + i, sizeof (y));
        return x ^ y;
    };
    size_t first = 0;
    while (first + sizeof (juce::uint64) <= bytes && wordAt (first) == 0)
        first += sizeof (juce::uint64);
    // The loop stops either at a word that differs, where the count of trailing zero bits divided
    // by 8 is the byte's index, or with fewer than eight bytes left. The byte scan of those has no
    // bound of its own and ends only because the runs are known to differ. With 20 bytes that
    // differ at byte 18 alone, the words at 0 and 8 are equal and the scan goes from 16 to 18.
    if (first + sizeof (juce::uint64) <= bytes)
        first += (size_t)__builtin_ctzll (wordAt (first)) / 8;
    else
        while (a[first] == b[first])
            ++first;
    size_t end = bytes; // past the last
    // Words are taken from the end only while a whole one fits above first, so the search never
    // passes the byte already found. The highest set bit of a word gives its last differing byte.
    while (end - first >= sizeof (juce::uint64))
    {
        if (const auto d = wordAt (end - sizeof (juce::uint64)); d != 0)
            return {first, end - sizeof (juce::uint64) + (size_t)(63 - __builtin_clzll (d)) / 8};
        end -= sizeof (juce::uint64);
    }
    // Ends at first at the latest, since that byte is known to differ. In the 20-byte example end
    // drops from 20 to 19, and the result is 18 for both ends.
    while (a[end - 1] == b[end - 1])
        --end;
    return {first, end - 1};
}

// The pixel that holds a byte of a row: a shift for the common four-byte pixel, not a division.
int pixelOf (size_t byte, int stride) noexcept
{
    return stride == 4 ? (int)(byte >> 2) : (int)byte / stride;
}

// Grows a tile's box by a row's changed run.
void addRun (juce::Rectangle<int>& box, int x, int y, size_t first, size_t last, int stride) noexcept
{
    // The last byte's pixel belongs to the run, hence the 1 added for an exclusive right edge. At
    // stride 4, bytes 5 to 9 lie in pixels 1 and 2, which gives left = x + 1 and right = x + 3.
    const int left = x + pixelOf (first, stride), right = x + pixelOf (last, stride) + 1;
    // A union with an empty box gives the other rectangle, so a tile's first run needs no special
    // case.
    box = box.getUnion ({left, y, right - left, 1});
}

// Compares one pixel row, tile by tile, and grows the box of each tile in which it differs. boxes
// points at the grid row that holds y. compared, where not null, has one entry per tile column,
// and a zero there skips the tile. differ must come before differingEnds, which may only be called
// on runs that are not equal.
void compareRow (const juce::uint8* p, const juce::uint8* q, int width, int stride, int tile, int y,
                 juce::Rectangle<int>* boxes, int columns, const std::uint8_t* compared)
{
    for (int column = 0; column < columns; ++column)
    {
        if (compared != nullptr && compared[column] == 0)
            continue;
        const int x = column * tile;
        const auto offset = (size_t)x * (size_t)stride;
        // The last tile may be narrower: at width 100 and tile 32, column 3 starts at x = 96 and
        // has 4 pixels, or 16 bytes at stride 4. Without the clip the compare would run past the
        // row's pixels.
        const auto bytes = (size_t)(juce::jmin (tile, width - x) * stride);
        if (!differ (p + offset, q + offset, bytes))
            continue;
        const auto [first, last] = differingEnds (p + offset, q + offset, bytes);
        addRun (boxes[column], x, y, first, last, stride);
    }
}

#if QS_ART_VECTOR
// The same, 32 bytes a step, whose compare gives a tile's first and last differing byte at once.
__attribute__ ((target ("avx2"))) void compareRowAvx2 (const juce::uint8* p, const juce::uint8* q, int width,
                                                       int stride, int tile, int y,
                                                       juce::Rectangle<int>* boxes, int columns,
                                                       const std::uint8_t* compared)
{
    for (int column = 0; column < columns; ++column)
    {
        if (compared != nullptr && compared[column] == 0)
            continue;
        const int x = column * tile;
        const auto offset = (size_t)x * (size_t)stride;
        const auto bytes = (size_t)(juce::jmin (tile, width - x) * stride);
        const auto *a = p + offset, *b = q + offset;
        bool found = false;
        size_t first = 0, last = 0, i = 0;
        for (; i + 32 <= bytes; i += 32)
        {
            const auto u = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (a + i));
            const auto v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (b + i));
            // The mask has a bit for each equal byte, so its complement marks the differing ones.
            // The zero test below also keeps ctz and clz from being given 0, for which they have
            // no defined result.
            const auto differing = ~(std::uint32_t)_mm256_movemask_epi8 (_mm256_cmpeq_epi8 (u, v));
            if (differing == 0)
                continue;
            // first is set once, while last moves on with each differing step. If bytes 5 and 20
            // of the step at i = 32 differ, ctz is 5 and clz is 11, so first = 37 and last = 32 +
            // 31 - 11 = 52.
            if (!found)
                first = i + (size_t)__builtin_ctz (differing);
            found = true;
            last = i + 31 - (size_t)__builtin_clz (differing);
        }
        // Handles what is left below 32 bytes. A 16-byte tile at the right edge is compared here
        // alone.
        for (; i < bytes; ++i)
            if (a[i] != b[i])
            {
                if (!found)
                    first = i;
                found = true;
                last = i;
            }
        if (found)
            addRun (boxes[column], x, y, first, last, stride);
    }
}
#endif

// For the rows of one band of cells, which tiles of the grid hold a marked cell.
void markComparedTiles (const PossibleChanges& possible, int band, int tile, int width,
                        std::vector<std::uint8_t>& compared)
{
    // The vector is reused from band to band, so the marks of the previous band have to go first.
    std::fill (compared.begin(), compared.end(), std::uint8_t (0));
    const auto* row = possible.cells.data() + (size_t)band * (size_t)possible.columns;
    for (int cell = 0; cell < possible.columns; ++cell)
    {
        if (row[cell] == 0)
            continue;
        // Cells and tiles need not line up, so a cell marks each tile it reaches into. With cells
        // 24 wide and tiles of 32, cell 1 covers pixels 24 to 47 and marks tiles 0 and 1. x1 is
        // the last pixel, not one past it, and is held inside the picture so that no column beyond
        // the grid is written.
        const int x0 = cell * possible.cellWidth, x1 = juce::jmin (width, x0 + possible.cellWidth) - 1;
        for (int column = x0 / tile; column <= x1 / tile; ++column)
            compared[(size_t)column] = 1;
    }
}

// Fills a grid by comparing the pictures row by row. Both must have the same size and format,
// because after's width, height and pixel stride are used for both; findChangedArea sees to that.
// A null possible compares everything.
TileGrid compareTiles (const juce::Image& before, const juce::Image& after, int tile,
                       const PossibleChanges* possible)
{
    TileGrid grid;
    grid.tile = tile;
    // Rounded up so that a partial tile at the edge has its place: width 100 with tile 32 gives 4
    // columns.
    grid.columns = (after.getWidth() + tile - 1) / tile;
    grid.rows = (after.getHeight() + tile - 1) / tile;
    grid.changed.assign ((size_t)(grid.columns * grid.rows), {});
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (after, juce::Image::BitmapData::readOnly);
    const int width = after.getWidth(), height = after.getHeight(), stride = b.pixelStride;
#if QS_ART_VECTOR
    const bool vector = artVectorFormRuns();
#endif
    std::vector<std::uint8_t> comparedTiles (possible != nullptr ? (size_t)grid.columns : 0);
    const std::uint8_t* compared = nullptr;
    int band = -1;
    for (int y = 0; y < height; ++y)
    {
        // The tile marks change with the band of cells, not with the tile row, so they are renewed
        // when y enters a new band. A tile crossed by two bands may be compared in one and skipped
        // in the other.
        if (possible != nullptr && y / possible->cellHeight != band)
        {
            band = y / possible->cellHeight;
            markComparedTiles (*possible, band, tile, width, comparedTiles);
            compared = comparedTiles.data();
            if (std::none_of (comparedTiles.begin(), comparedTiles.end(), [] (auto t) { return t != 0; }))
            {
                // Stops one row short of the next band because the loop adds 1. With cells 16
                // high, band 2 sets y to 47 and the loop goes on at 48.
                y = juce::jmin (height, (band + 1) * possible->cellHeight) - 1; // a band known equal
                continue;
            }
        }
        auto* boxes = grid.changed.data() + (y / tile) * grid.columns;
        const auto *p = a.getLinePointer (y), *q = b.getLinePointer (y);
#if QS_ART_VECTOR
        if (vector)
        {
            compareRowAvx2 (p, q, width, stride, tile, y, boxes, grid.columns, compared);
            continue;
        }
#endif
        compareRow (p, q, width, stride, tile, y, boxes, grid.columns, compared);
    }
    return grid;
}

// Merges each two by two block of tiles into one without looking at the pictures again. The boxes
// are in pixels, so they are joined unscaled. An odd count rounds up: 5 columns become 3, the last
// of them fed by one column.
TileGrid coarser (const TileGrid& grid)
{
    TileGrid next;
    next.tile = grid.tile * 2;
    next.columns = (grid.columns + 1) / 2;
    next.rows = (grid.rows + 1) / 2;
    next.changed.assign ((size_t)(next.columns * next.rows), {});
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column)
        {
            auto& box = next.changed[(size_t)((row / 2) * next.columns + column / 2)];
            box = box.getUnion (grid.box (column, row));
        }
    return next;
}

// Spans of changed tiles, a span continuing the one above it with the same ends growing it; each
// then the bounds of its tiles' changed pixels.
std::vector<juce::Rectangle<int>> rectanglesOf (const TileGrid& grid)
{
    std::vector<juce::Rectangle<int>> found, open, spans, stillOpen; // in tiles
    for (int row = 0; row < grid.rows; ++row)
    {
        spans.clear();
        for (int column = 0; column < grid.columns;)
        {
            // An unchanged tile ends a span, so two spans in one row never touch and no two share
            // their ends. An open rectangle can thus be continued by one span at most.
            if (!grid.at (column, row))
            {
                ++column;
                continue;
            }
            int end = column;
            while (end < grid.columns && grid.at (end, row))
                ++end;
            spans.push_back ({column, row, end - column, 1});
            column = end;
        }
        stillOpen.clear();
        for (auto& span : spans)
        {
            auto above = std::find_if (open.begin(), open.end(),
                                       [&] (const juce::Rectangle<int>& r) {
                                           return r.getX() == span.getX() && r.getRight() == span.getRight();
                                       });
            if (above != open.end())
            {
                // The span takes over the rectangle above it, stretched down by a row, and that
                // rectangle leaves open. Whatever remains in open has no continuation and is
                // finished. If tiles 2 to 4 change in rows 0 and 1 but only 2 and 3 in row 2, the
                // first two rows form one rectangle and row 2 starts another.
                span = above->withBottom (span.getBottom());
                open.erase (above);
            }
            stillOpen.push_back (span);
        }
        found.insert (found.end(), open.begin(), open.end()); // ended above this row
        open.swap (stillOpen);
    }
    // Rectangles that reach the last row are still open here and would otherwise be lost.
    found.insert (found.end(), open.begin(), open.end());
    for (auto& r : found)
    {
        // From here r changes from tile units to pixels. Each tile in it has a non-empty box, so
        // the bounds are not empty either.
        juce::Rectangle<int> bounds;
        for (int row = r.getY(); row < r.getBottom(); ++row)
            for (int column = r.getX(); column < r.getRight(); ++column)
                bounds = bounds.getUnion (grid.box (column, row));
        r = bounds;
    }
    return found;
}

// Whether the marks cover a picture of that size.
bool marksCover (const PossibleChanges& possible, int width, int height)
{
    // The products are widened to long long before multiplying so that they do not overflow an
    // int. With cells stored in whole rows, the last test is rows * cellHeight >= height with both
    // sides multiplied by columns.
    return possible.cellWidth > 0 && possible.cellHeight > 0 &&
           (long long)possible.columns * possible.cellWidth >= width &&
           (long long)possible.cells.size() * possible.cellHeight >= (long long)possible.columns * height;
}

// The grid's rectangles, its tiles doubled in size until at most maxRectangles remain.
juce::RectangleList<int> fitted (TileGrid grid, int maxRectangles)
{
    auto rectangles = rectanglesOf (grid);
    // Doubling ends at a single tile, which yields at most one rectangle. Raising the limit to 1
    // therefore guarantees an end even for a maxRectangles of 0 or less.
    while ((int)rectangles.size() > juce::jmax (1, maxRectangles))
    {
        grid = coarser (grid);
        rectangles = rectanglesOf (grid);
    }
    // addWithoutMerging expects rectangles that do not overlap, which holds because they come from
    // separate tiles.
    juce::RectangleList<int> area;
    for (const auto& r : rectangles)
        area.addWithoutMerging (r);
    return area;
}

// The bounds of a cell's marked parts, from the cell's top left.
juce::Rectangle<int> markedPartsOf (std::uint32_t bits, const PossibleChanges& possible)
{
    const int across = possible.partsAcross;
    // Part marks are used only if all rows of the cell fit the 32 bits, such as 4 parts across 8
    // rows; otherwise the whole cell counts as marked.
    if (across <= 0 || across * possible.cellHeight > 32)
        return {possible.cellWidth, possible.cellHeight};
    const int partWidth = possible.cellWidth / across;
    int left = across, right = -1, top = possible.cellHeight, bottom = -1;
    for (int row = 0; row < possible.cellHeight; ++row)
    {
        // Takes one row's bits. With 4 parts across and cells 16 wide, bits 0x60 hold 0x6 in row
        // 1, which is parts 1 and 2, so the result spans x 4 to 12 and y 1 to 2, right and bottom
        // exclusive.
        const auto parts = (bits >> (row * across)) & ((1u << across) - 1u);
        if (parts == 0)
            continue;
        top = std::min (top, row);
        bottom = row;
        left = std::min (left, __builtin_ctz (parts));
        right = std::max (right, 31 - __builtin_clz (parts));
    }
    // Reached when the bits set all lie above those the cell's rows use; the caller passes over
    // the empty box.
    if (bottom < 0)
        return {};
    // The last part takes what a width not divisible by the parts leaves.
    const int x1 = right == across - 1 ? possible.cellWidth : (right + 1) * partWidth;
    return juce::Rectangle<int>::leftTopRightBottom (left * partWidth, top, x1, bottom + 1);
}
} // namespace

// A null after gives an empty area, and that test comes first, so two null pictures give nothing
// to repaint. A tileSize below 1 is raised to 1, since it is used as a divisor.
juce::RectangleList<int> findChangedArea (const juce::Image& before, const juce::Image& after, int tileSize,
                                          int maxRectangles, const PossibleChanges* possible)
{
    juce::RectangleList<int> area;
    if (after.isNull())
        return area;
    if (before.isNull() || before.getBounds() != after.getBounds() || before.getFormat() != after.getFormat())
    {
        area.add (after.getBounds());
        return area;
    }
    // Marks that do not cover the picture say nothing of it.
    if (possible != nullptr && !marksCover (*possible, after.getWidth(), after.getHeight()))
        possible = nullptr;
    return fitted (compareTiles (before, after, juce::jmax (1, tileSize), possible), maxRectangles);
}

// Pictures that cannot be compared row by row return the area untouched. Otherwise only the height
// of a rectangle shrinks: equal rows between two differing ones stay, and so do equal columns at
// the sides.
juce::RectangleList<int> withoutEqualRows (const juce::Image& before, const juce::Image& after,
                                           const juce::RectangleList<int>& area)
{
    if (before.isNull() || after.isNull() || before.getBounds() != after.getBounds() ||
        before.getFormat() != after.getFormat())
        return area;
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (after, juce::Image::BitmapData::readOnly);
    juce::RectangleList<int> kept;
    for (const auto& box : area)
    {
        // Clipped so that no pixel outside the pictures is read. A box wholly outside ends up with
        // no rows to keep and is dropped.
        const auto r = box.getIntersection (after.getBounds());
        const auto bytes = (size_t)(r.getWidth() * b.pixelStride);
        const auto equalRow = [&] (int y) {
            return std::memcmp (a.getPixelPointer (r.getX(), y), b.getPixelPointer (r.getX(), y), bytes) == 0;
        };
        // bottom is exclusive. If rows 10 to 19 are given and only 12 and 17 differ, top stops at
        // 12 and bottom at 18. If all are equal, top meets bottom in the first loop and the second
        // does not run.
        int top = r.getY(), bottom = r.getBottom();
        while (top < bottom && equalRow (top))
            ++top;
        while (bottom > top && equalRow (bottom - 1))
            --bottom;
        if (bottom > top)
            kept.addWithoutMerging (r.withTop (top).withBottom (bottom));
    }
    return kept;
}

// Works as if the picture began at 0, 0 and moves the result to the position of bounds at the end,
// because the marks count from the picture's top left.
juce::RectangleList<int> changedAreaOf (const PossibleChanges& possible, juce::Rectangle<int> bounds,
                                        int tileSize, int maxRectangles)
{
    const int width = bounds.getWidth(), height = bounds.getHeight();
    if (width <= 0 || height <= 0)
        return {};
    if (!marksCover (possible, width, height))
        return juce::RectangleList<int> (bounds);
    TileGrid grid;
    grid.tile = juce::jmax (1, tileSize);
    grid.columns = (width + grid.tile - 1) / grid.tile;
    grid.rows = (height + grid.tile - 1) / grid.tile;
    grid.changed.assign ((size_t)(grid.columns * grid.rows), {});
    const int cellRows = (height + possible.cellHeight - 1) / possible.cellHeight;
    const int cellColumns = (width + possible.cellWidth - 1) / possible.cellWidth;
    for (int cellRow = 0; cellRow < cellRows; ++cellRow)
        for (int cell = 0; cell < cellColumns; ++cell)
        {
            const auto bits = possible.cells[(size_t)(cellRow * possible.columns + cell)];
            if (bits == 0)
                continue;
            const auto box = markedPartsOf (bits, possible)
                                 .translated (cell * possible.cellWidth, cellRow * possible.cellHeight)
                                 .getIntersection ({width, height});
            // Each tile under the box takes its share.
            for (int row = box.getY() / grid.tile; row <= (box.getBottom() - 1) / grid.tile && !box.isEmpty();
                 ++row)
                for (int column = box.getX() / grid.tile; column <= (box.getRight() - 1) / grid.tile;
                     ++column)
                {
                    auto& changed = grid.changed[(size_t)(row * grid.columns + column)];
                    // Cut to the tile so that its box stays within it, as the merging needs. With
                    // tiles of 32, a box from x 24 to 40 leaves 24 to 32 in one tile and 32 to 40
                    // in the next, and the span over both joins them again.
                    const auto share =
                        box.getIntersection ({column * grid.tile, row * grid.tile, grid.tile, grid.tile});
                    changed = changed.getUnion (share);
                }
        }
    auto area = fitted (std::move (grid), maxRectangles);
    area.offsetAll (bounds.getPosition());
    return area;
}
} // namespace qs::gui
