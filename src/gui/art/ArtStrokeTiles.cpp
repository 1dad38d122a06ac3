#include "gui/art/ArtStrokeRaster.h"

#include "gui/art/ArtStrokeKernels.h"

#include <algorithm>
#include <cstring>

// The stroke raster's tile store: coverage tiles given out as a layer's segments reach them, kept
// per layer until blended, and handed to the blend tile by tile in memory order.
namespace qs::gui
{
void ArtStrokeRaster::setSize (int w, int h)
{
    w = std::max (0, w);
    h = std::max (0, h);
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    tileColumns = (w + tileWidth - 1) / tileWidth;
    tileRows = (h + tileHeight - 1) / tileHeight;
    tileBlock.assign ((size_t)(tileColumns * tileRows), -1);
    tileInked.assign ((size_t)(tileColumns * tileRows), 0);
    touchedTiles.clear();
    queued.clear();
    queuedColours.clear();
    blockCount = 0;
}

int ArtStrokeRaster::takeTile (int n)
{
    if (const int block = tileBlock[(size_t)n]; block >= 0)
        return block;
    reserveTiles (1);
    std::memset (tileCoverage (blockCount), 0, tileBytes);
    tileBlock[(size_t)n] = blockCount;
    touchedTiles.push_back (n);
    return blockCount++;
}

void ArtStrokeRaster::reserveTiles (int count)
{
    if ((size_t)(blockCount + count) * tileBytes > blocks.size())
        blocks.resize (std::max ((size_t)(blockCount + count) * tileBytes, 2 * blocks.size()));
}

void ArtStrokeRaster::takeTiles (int x0, int y0, int x1, int y1)
{
    for (int ty = y0 / tileHeight; ty <= (y1 - 1) / tileHeight; ++ty)
        for (int tx = x0 / tileWidth; tx <= (x1 - 1) / tileWidth; ++tx)
            takeTile (ty * tileColumns + tx);
}

void ArtStrokeRaster::releaseTiles() noexcept
{
    if (queued.empty() && touchedTiles.empty())
        blockCount = 0;
}

std::uint32_t ArtStrokeRaster::inkedWordsOf (const std::uint8_t* tile) const noexcept
{
#if QS_ART_VECTOR
    if (vectorised && artVectorFormRuns())
        return strokeKernels::inkedWordsAvx2 (tile);
#endif
    return strokeKernels::inkedWords (tile);
}

void ArtStrokeRaster::queueBlend (juce::Colour colour)
{
    const int layer = (int)queuedColours.size();
    queuedColours.push_back (colour.getPixelARGB());
    for (const int n : touchedTiles)
    {
        const auto words = inkedWordsOf (tileCoverage (tileBlock[(size_t)n]));
        if (words != 0)
            queued.push_back ({n, layer, tileBlock[(size_t)n], words});
        tileInked[(size_t)n] |= words;
        tileBlock[(size_t)n] = -1;
    }
    touchedTiles.clear();
}

void ArtStrokeRaster::sortQueued()
{
    // Tile by tile in memory order, each tile's layers in the order they were kept: many entries
    // counted into place by tile, a few sorted.
    if (queued.size() * 8 < tileBlock.size())
        std::sort (queued.begin(), queued.end(),
                   [] (const QueuedTile& a, const QueuedTile& b)
                   { return a.tile != b.tile ? a.tile < b.tile : a.layer < b.layer; });
    else
    {
        tileStarts.assign (tileBlock.size() + 1, 0);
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
} // namespace qs::gui
