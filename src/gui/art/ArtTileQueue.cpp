#include "gui/art/ArtTileQueue.h"

#include "gui/art/ArtStrokeKernels.h"

#include <algorithm>
#include <type_traits>

namespace qs::gui
{
using namespace strokeKernels;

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
    if ((size_t)(blockCount + count) * tileBytes > blocks.size())
        blocks.resize (std::max ((size_t)(blockCount + count) * tileBytes, 2 * blocks.size()));
}

int ArtTileQueue::addLayer (juce::Colour colour)
{
    colours.push_back (colour.getPixelARGB());
    return (int)colours.size() - 1;
}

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

void ArtTileQueue::prefetchTile (const juce::Image::BitmapData& picture, int n) const noexcept
{
    const int x0 = (n % tileColumns) * tileWidth, y0 = (n / tileColumns) * tileHeight;
    const int x1 = std::min (width, x0 + tileWidth), y1 = std::min (height, y0 + tileHeight);
    const int bytes = (x1 - x0) * picture.pixelStride;
    for (int y = y0; y < y1; ++y)
    {
        const auto* line = picture.getPixelPointer (x0, y);
        for (int b = 0; b < bytes; b += 64)
            __builtin_prefetch (line + b, 1);
        __builtin_prefetch (line + bytes - 1, 1);
    }
}

template <typename Pixel>
void ArtTileQueue::blendTiles (juce::Image::BitmapData& picture, [[maybe_unused]] bool vectorised,
                               void (*beforeTile) (void*, int), void* context)
{
#if QS_ART_VECTOR
    const bool wide = std::is_same_v<Pixel, juce::PixelARGB> && vectorised && artVectorFormRuns() &&
                      picture.pixelStride == 4;
#endif
    constexpr int most = 64; // layers a tile takes in one pass
    const std::uint8_t* coverage[most];
    juce::PixelARGB layerColours[most];
    std::uint32_t words[most];
    for (size_t first = 0; first < queued.size();)
    {
        const int n = queued[first].tile;
        size_t end = first;
        while (end < queued.size() && queued[end].tile == n)
            ++end;
        const int x0 = (n % tileColumns) * tileWidth, y0 = (n / tileColumns) * tileHeight;
        const int x1 = std::min (width, x0 + tileWidth), y1 = std::min (height, y0 + tileHeight);
        // The pixels of a tile a few ahead asked for now: a tile's rows lie far apart, and few
        // tiles follow one another in memory.
        if (first + prefetchAhead < queued.size())
            prefetchTile (picture, queued[first + prefetchAhead].tile);
        if (beforeTile != nullptr)
            beforeTile (context, n);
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
                    const int w = __builtin_ctz (set), y = y0 + w / 4, x = x0 + 8 * (w % 4);
                    if (y >= y1)
                        break;
                    auto* line = picture.getLinePointer (y);
                    const auto* row = coverage[l] + (y - y0) * tileWidth;
                    const int wordEnd = std::min (x1, x + 8);
                    for (int i = x; i < wordEnd; ++i)
                    {
                        const std::uint32_t level = row[i - x0];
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
    queued.clear();
    colours.clear();
}
} // namespace qs::gui
