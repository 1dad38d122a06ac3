/*
 * Finds the picture tiles hidden behind opaque rectangles, and blends queued coverage tiles over a
 * picture. The first part intersects the covered spans of each tile row's lines, marks the tiles
 * that fit inside and sums the marks for quick box queries. The second collects layers, coverage
 * blocks and entries, then blend sorts the entries so that those of one picture tile are
 * neighbours and blends tile by tile. startTile can serve as the hook before each tile's blend,
 * restoring its stale background words first. setSize has to come before anything is kept, since
 * tile numbers follow from the picture's width.
 */
#include "gui/art/ArtTileQueue.h"

#include "gui/art/ArtStrokeKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace qs::gui
{
using namespace strokeKernels;

namespace
{
using Spans = std::vector<std::pair<int, int>>; // sorted, apart, each from first to second (excluded)

// The covered columns of row y: the union of the rectangles' spans there.
void coveredSpansOf (const std::vector<juce::Rectangle<int>>& covered, int y, Spans& spans)
{
    // After the sort by start, a span can only join the last one kept. Touching spans join too:
    // 0-10, 10-20 and 30-40 become 0-20 and 30-40. Without that, a tile lying across a seam
    // between two rectangles would not count as covered.
    spans.clear();
    for (const auto& r : covered)
        if (r.getY() <= y && y < r.getBottom())
            spans.emplace_back (r.getX(), r.getRight());
    std::sort (spans.begin(), spans.end());
    size_t kept = 0;
    for (const auto& s : spans)
        if (kept > 0 && s.first <= spans[kept - 1].second)
            spans[kept - 1].second = std::max (spans[kept - 1].second, s.second);
        else
            spans[kept++] = s;
    spans.resize (kept);
}

// What of a is also in b.
void keepCommon (Spans& a, const Spans& b, Spans& scratch)
{
    scratch.clear();
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();)
    {
        const int from = std::max (a[i].first, b[j].first), to = std::min (a[i].second, b[j].second);
        if (from < to)
            scratch.emplace_back (from, to);
        // The span that ends first can meet nothing further, so it is passed. With a holding 0-64
        // and b holding 10-20 and 40-80, the result is 10-20 and 40-64.
        if (a[i].second < b[j].second)
            ++i;
        else
            ++j;
    }
    // Swapping lets both vectors keep their storage from row to row.
    a.swap (scratch);
}
} // namespace

void ArtHiddenTiles::cover (const juce::RectangleList<int>& coveredOnPage, float pixelScale, int width,
                            int height)
{
    static_assert (tileWidth == ArtTileQueue::tileWidth && tileHeight == ArtTileQueue::tileHeight);
    pictureWidth = std::max (0, width);
    pictureHeight = std::max (0, height);
    columns = (pictureWidth + tileWidth - 1) / tileWidth;
    rows = (pictureHeight + tileHeight - 1) / tileHeight;
    hidden.assign ((size_t)(columns * rows), 0);
    hiddenCount = 0;
    area.clear();
    // A scale that is zero, negative or not finite counts as 1.
    const float scale = pixelScale > 0.0f && std::isfinite (pixelScale) ? pixelScale : 1.0f;
    const int margin = scale == std::round (scale) ? 0 : 2;
    // Each rectangle's whole pixels in the picture.
    std::vector<juce::Rectangle<int>> covered;
    for (const auto& r : coveredOnPage)
    {
        // Starts round up and ends round down, so a pixel covered in part is left out. At scale
        // 1.5 a rectangle from x 10 to 100 gives 15 + 2 = 17 to 150 - 2 = 148.
        const auto x0 = (int)std::ceil ((float)r.getX() * scale) + margin;
        const auto y0 = (int)std::ceil ((float)r.getY() * scale) + margin;
        const auto x1 = std::min (pictureWidth, (int)std::floor ((float)r.getRight() * scale) - margin);
        const auto y1 = std::min (pictureHeight, (int)std::floor ((float)r.getBottom() * scale) - margin);
        if (x1 > x0 && y1 > y0)
            covered.push_back (juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1));
    }
    Spans band, row, scratch;
    for (int tileRow = 0; tileRow < rows && !covered.empty(); ++tileRow)
    {
        // The columns covered on every row of the band.
        const int top = tileRow * tileHeight, bottom = std::min (pictureHeight, top + tileHeight);
        // Starts with the top row's spans and keeps what every further row also covers; once
        // nothing is left the remaining rows are skipped.
        coveredSpansOf (covered, top, band);
        for (int y = top + 1; y < bottom && !band.empty(); ++y)
        {
            coveredSpansOf (covered, y, row);
            keepCommon (band, row, scratch);
        }
        for (const auto& [from, to] : band)
        {
            // The start rounds up to a tile edge. A span from 17 to 148 in a picture 160 wide
            // begins at tile 1 and takes tiles 1 to 3, as tile 4 would end at 160. The last
            // column's end is the picture's own, so a narrow edge tile can be hidden too.
            int first = (std::max (0, from) + tileWidth - 1) / tileWidth, end = first;
            while (end < columns && std::min (pictureWidth, (end + 1) * tileWidth) <= to)
                hidden[(size_t)(tileRow * columns + end++)] = 1;
            if (end > first)
            {
                hiddenCount += end - first;
                area.add (juce::Rectangle<int>::leftTopRightBottom (
                    first * tileWidth, top, std::min (pictureWidth, end * tileWidth), bottom));
            }
        }
    }
    area.consolidate();
    // Each entry is the sum above plus the sum to the left, less the part counted twice, plus the
    // tile itself. The extra first row and column stay 0, so covers can subtract corners at the
    // picture's edge without a special case.
    sums.assign ((size_t)((columns + 1) * (rows + 1)), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            sums[(size_t)((r + 1) * (columns + 1) + c + 1)] =
                sums[(size_t)(r * (columns + 1) + c + 1)] + sums[(size_t)((r + 1) * (columns + 1) + c)] -
                sums[(size_t)(r * (columns + 1) + c)] + hidden[(size_t)(r * columns + c)];
}

void ArtTileQueue::setSize (int w, int h)
{
    width = std::max (0, w);
    height = std::max (0, h);
    tileColumns = (width + tileWidth - 1) / tileWidth;
    tileRows = (height + tileHeight - 1) / tileHeight;
    tileCount = tileColumns * tileRows;
    queued.clear();
    colours.clear();
    blockCount = 0;
}

void ArtTileQueue::reserveBlocks (int count)
{
    // Grows to at least double, so that taking blocks one at a time seldom reallocates. A resize
    // may move the storage: pointers from coverage or blockData must be fetched again after a
    // block is taken or reserved.
    if ((size_t)(blockCount + count) * tileBytes > blocks.size())
        blocks.resize (std::max ((size_t)(blockCount + count) * tileBytes, 2 * blocks.size()));
}

int ArtTileQueue::addLayer (juce::Colour colour)
{
    // Stored as a premultiplied pixel, the form the blend takes. The index returned holds until
    // blend or setSize empties the list.
    colours.push_back (colour.getPixelARGB());
    return (int)colours.size() - 1;
}

// The comparison orders a tile's entries by layer index, while the counting keeps their order in
// the queue. Both give the same order as long as a tile's entries are kept in rising layer order,
// one for each layer.
void ArtTileQueue::sort()
{
    // Tile by tile in memory order, each tile's layers in the order they were kept: many entries
    // counted into place by tile, a few sorted.
    if (queued.size() * 8 < (size_t)tileCount)
        std::sort (queued.begin(), queued.end(),
                   [] (const QueuedTile& a, const QueuedTile& b)
                   { return a.tile != b.tile ? a.tile < b.tile : a.layer < b.layer; });
    else
    {
        // Counts go one place up, so that the running sum turns them into each tile's first
        // position. For tiles 2, 0, 2 of three the counts 0, 1, 0, 2 become 0, 1, 1, 3: tile 0
        // goes to position 0 and the two of tile 2 to positions 1 and 2. Tile numbers index this
        // table, so they must lie below tileCount.
        tileStarts.assign ((size_t)tileCount + 1, 0);
        for (const auto& q : queued)
            ++tileStarts[(size_t)q.tile + 1];
        for (size_t n = 1; n < tileStarts.size(); ++n)
            tileStarts[n] += tileStarts[n - 1];
        sortedQueue.resize (queued.size());
        for (const auto& q : queued)
            sortedQueue[(size_t)tileStarts[(size_t)q.tile]++] = q;
        queued.swap (sortedQueue);
    }
}

// The width must be above 0, as the column count divides. In a picture of 100 by 20, tile 7 is
// column 3 of row 1: x from 96 to 100, y from 8 to 16.
ArtTileQueue::TileBox ArtTileQueue::boxOf (int n, int w, int h) noexcept
{
    const int columns = (w + tileWidth - 1) / tileWidth;
    const int x0 = (n % columns) * tileWidth, y0 = (n / columns) * tileHeight;
    return {x0, y0, std::min (w, x0 + tileWidth), std::min (h, y0 + tileHeight)};
}

#if QS_ART_VECTOR
namespace
{
// Tile n's stale words (a 32-bit picture) filled with the colour or copied from the background, a
// whole word at a time: each as one store of the width the blend then reads, so that the read
// takes the stored pixels straight from the store.
__attribute__ ((target ("avx2"))) void startWordsAvx2 (const ArtTileQueue::TileStart& start,
                                                       std::uint32_t words, int x0, int y0, int x1, int y1,
                                                       std::uint32_t colour) noexcept
{
    const __m256i fill = _mm256_set1_epi32 ((int)colour);
    for (int y = y0; y < y1; ++y)
    {
        auto* out = reinterpret_cast<std::uint32_t*> (start.picture->getLinePointer (y));
        const auto* in = reinterpret_cast<const std::uint32_t*> (start.background->getLinePointer (y));
        // Four bits belong to each row, the lowest to its leftmost 8 pixels; bit 5 is row 1,
        // pixels 8 to 15. Clearing the lowest set bit moves on to the next word.
        for (auto row = (words >> (4 * (y - y0))) & 15u; row != 0; row &= row - 1)
        {
            const int x = x0 + 8 * __builtin_ctz (row);
            // In a narrow last column a word can cross the tile's end, where a full 8-pixel store
            // would run past the row's pixels. One that begins beyond the end copies nothing.
            if (x + 8 > x1)
            {
                for (int i = x; i < x1; ++i)
                    out[i] = colour != 0 ? colour : in[i];
                continue;
            }
            const __m256i pixels =
                colour != 0 ? fill : _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in + x));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + x), pixels);
        }
    }
}
} // namespace
#endif

void ArtTileQueue::startTile (void* context, int n)
{
    auto& start = *static_cast<TileStart*> (context);
    // The marks are cleared as they are read, so a second call for the same tile does not copy the
    // background over what has been blended since.
    const auto words = std::exchange (start.stale[(size_t)n], 0u);
    if (words == 0)
        return;
    const auto& from = *start.background;
    auto& to = *start.picture;
    const auto box = boxOf (n, to.width, to.height);
    const int stride = to.pixelStride;
    const auto colour = start.oneColour != nullptr ? start.oneColour[n] : 0u;
#if QS_ART_VECTOR
    // The AVX2 function may only be entered once the machine is known to run it, and it handles
    // 4-byte pixels on both sides.
    if (start.vectorised && stride == 4 && from.pixelStride == 4 && artVectorFormRuns())
    {
        startWordsAvx2 (start, words, box.x0, box.y0, box.x1, box.y1, colour);
        return;
    }
#endif
    // This fill writes 32-bit pixels whatever the stride, so oneColour may only be given for
    // pictures with 4-byte pixels.
    if (colour != 0)
    {
        for (int y = box.y0; y < box.y1; ++y)
        {
            auto* out = reinterpret_cast<std::uint32_t*> (to.getLinePointer (y));
            for (auto row = (words >> (4 * (y - box.y0))) & 15u; row != 0; row &= row - 1)
            {
                const int x = box.x0 + 8 * __builtin_ctz (row), xEnd = std::min (box.x1, x + 8);
                // The max keeps the range from running backwards: in a tile from 96 to 100, word 1
                // starts at 104 but its end is cut to 100.
                std::fill (out + x, out + std::max (x, xEnd), colour);
            }
        }
        return;
    }
    for (int y = box.y0; y < box.y1; ++y)
    {
        const auto* in = from.getLinePointer (y);
        auto* out = to.getLinePointer (y);
        // Each run of stale words in one copy.
        for (auto row = (words >> (4 * (y - box.y0))) & 15u; row != 0;)
        {
            // For row bits 0110, first is 1 and the two set bits put end at 3, so pixels 8 to 23
            // go in one copy. The mask then drops all bits below end.
            const int first = __builtin_ctz (row), end = first + __builtin_ctz (~(row >> first));
            row &= ~((1u << end) - 1u);
            const int x = box.x0 + 8 * first, xEnd = std::min (box.x1, box.x0 + 8 * end);
            if (xEnd > x)
                std::memcpy (out + x * stride, in + x * stride, (size_t)((xEnd - x) * stride));
        }
    }
}

void ArtTileQueue::prefetchTile (const juce::Image::BitmapData& picture, int n) const noexcept
{
    const auto box = boxOf (n, width, height);
    const int bytes = (box.x1 - box.x0) * picture.pixelStride;
    for (int y = box.y0; y < box.y1; ++y)
    {
        const auto* line = picture.getPixelPointer (box.x0, y);
        for (int b = 0; b < bytes; b += 64)
            __builtin_prefetch (line + b, 1);
        // A row need not start on a cache line: 128 bytes can touch three lines, and the steps of
        // 64 reach only two of them, so the last byte is asked for as well.
        __builtin_prefetch (line + bytes - 1, 1);
    }
}

template <typename Pixel>
void ArtTileQueue::blendTiles (juce::Image::BitmapData& picture, [[maybe_unused]] bool vectorised,
                               void (*beforeTile) (void*, int), void* context)
{
#if QS_ART_VECTOR
    // The wide kernel is for 32-bit ARGB only; other formats take the loop over words below.
    const bool wide = std::is_same_v<Pixel, juce::PixelARGB> && vectorised && artVectorFormRuns() &&
                      picture.pixelStride == 4;
#endif
    constexpr int most = strokeKernels::blendLayersMost; // layers a tile takes in one pass
    const std::uint8_t* coverage[most];
    juce::PixelARGB layerColours[most];
    std::uint32_t words[most];
    for (size_t first = 0; first < queued.size();)
    {
        const int n = queued[first].tile;
        // Relies on sort having run: a tile's entries must be neighbours, or it would be started
        // and blended in several separate goes.
        size_t end = first;
        while (end < queued.size() && queued[end].tile == n)
            ++end;
        const int x0 = (n % tileColumns) * tileWidth, y0 = (n / tileColumns) * tileHeight;
        const int x1 = std::min (width, x0 + tileWidth), y1 = std::min (height, y0 + tileHeight);
        // The pixels of a tile a few ahead asked for now: a tile's rows lie far apart, and few
        // tiles follow one another in memory.
        if (first + prefetchAhead < queued.size())
            prefetchTile (picture, queued[first + prefetchAhead].tile);
        // And the coverage of the entries a few ahead, each once: the blend waits on both reads.
        for (size_t e = first + coverageAhead; e < end + coverageAhead && e < queued.size(); ++e)
        {
            // The window moves with the entries: a tile holding entries 3 and 4 asks for 11 and
            // 12, and the next tile goes on from 13.
            const auto* block = blocks.data() + (size_t)queued[e].block * tileBytes;
            for (int b = 0; b < tileBytes; b += 64)
                __builtin_prefetch (block + b);
        }
        // Called once, ahead of the tile's first pass, since a hook that restores the background
        // would wipe out layers already blended. A tile with no entries gets no call.
        if (beforeTile != nullptr)
            beforeTile (context, n);
        // More layers than one pass takes are split into further passes in the same order, so
        // later layers still land on top.
        for (size_t from = first; from < end; from += most)
        {
            const int layers = (int)std::min ((size_t)most, end - from);
            for (int l = 0; l < layers; ++l)
            {
                const auto& q = queued[from + (size_t)l];
                coverage[l] = blocks.data() + (size_t)q.block * tileBytes;
                layerColours[l] = colours[(size_t)q.layer];
                words[l] = q.words;
            }
#if QS_ART_VECTOR
            if (wide)
            {
                blendTileArgbAvx2 (coverage, layerColours, words, layers, picture, x0, x1, y0, y1, tileWidth);
                continue;
            }
#endif
            // Thin strokes leave most of a tile bare: only the inked words are visited.
            for (int l = 0; l < layers; ++l)
                for (auto set = words[l]; set != 0; set &= set - 1)
                {
                    // Word 6 is row 1, third word: x0 + 16. Bits come in rising order, so the
                    // first row past the tile's end also ends the loop.
                    const int w = __builtin_ctz (set), y = y0 + w / 4, x = x0 + 8 * (w % 4);
                    if (y >= y1)
                        break;
                    auto* line = picture.getLinePointer (y);
                    // Coverage rows are tileWidth bytes apart even where the picture cuts the tile
                    // short.
                    const auto* row = coverage[l] + (y - y0) * tileWidth;
                    const int wordEnd = std::min (x1, x + 8);
                    for (int i = x; i < wordEnd; ++i)
                    {
                        const std::uint32_t level = row[i - x0];
                        // A marked word only may hold coverage, so single pixels can still be
                        // bare.
                        if (level == 0)
                            continue;
                        blendAtLevel (*reinterpret_cast<Pixel*> (line + i * picture.pixelStride),
                                      layerColours[l], level);
                    }
                }
        }
        first = end;
    }
}

void ArtTileQueue::blend (juce::Image::BitmapData& picture, bool vectorised, void (*beforeTile) (void*, int),
                          void* context)
{
    // Has to come first, as blendTiles finds each tile's layers by walking neighbouring entries.
    sort();
    switch (picture.pixelFormat)
    {
    case juce::Image::ARGB:
        blendTiles<juce::PixelARGB> (picture, vectorised, beforeTile, context);
        break;
    case juce::Image::RGB:
        blendTiles<juce::PixelRGB> (picture, vectorised, beforeTile, context);
        break;
    case juce::Image::SingleChannel:
        blendTiles<juce::PixelAlpha> (picture, vectorised, beforeTile, context);
        break;
    case juce::Image::UnknownFormat:
        break;
    }
    // Done for an unknown format too, though nothing was blended. Layer indices start again at 0
    // from here, so one given before the blend must not be used for a later keep.
    queued.clear();
    colours.clear();
}
} // namespace qs::gui
