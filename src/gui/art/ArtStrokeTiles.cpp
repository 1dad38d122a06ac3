#include "gui/art/ArtStrokeRaster.h"

#include "gui/art/ArtStrokeKernels.h"

#include <algorithm>
#include <cstring>

// The stroke raster's coverage tiles, given out from its tile queue as a layer's segments reach
// them and kept there until blended.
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
    tiles.setSize (w, h);
    tileColumns = tiles.getColumns();
    tileRows = tiles.getRows();
    tileBlock.assign ((size_t)(tileColumns * tileRows), -1);
    tileInked.assign ((size_t)(tileColumns * tileRows), 0);
    touchedTiles.clear();
    // Room for a few rows of any segment's words, and for the widest row.
    segmentWords.resize ((size_t)std::max (512, w / 8 + w / tileWidth + 4));
#if QS_ART_VECTOR
    narrowWords.resize ((size_t)tileRows + 1);
#endif
}

int ArtStrokeRaster::takeClearTile (int n)
{
    const int block = tiles.takeBlock();
    // Cleared in place, in whole words: a call to memset costs more than the stores of one tile.
    auto* coverage = tileCoverage (block);
    static constexpr std::uint64_t zero[4] = {};
    for (int i = 0; i < tileBytes; i += (int)sizeof (zero))
        std::memcpy (coverage + i, zero, sizeof (zero));
    tileBlock[(size_t)n] = block;
    touchedTiles.push_back (n);
    return block;
}

void ArtStrokeRaster::releaseTiles() noexcept
{
    if (tiles.empty() && touchedTiles.empty())
        tiles.releaseBlocks();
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
    const int layer = tiles.addLayer (colour);
    for (const int n : touchedTiles)
    {
        const auto words = inkedWordsOf (tileCoverage (tileBlock[(size_t)n]));
        if (words != 0)
            tiles.keep (n, layer, tileBlock[(size_t)n], words);
        tileInked[(size_t)n] |= words;
        tileBlock[(size_t)n] = -1;
    }
    touchedTiles.clear();
}

} // namespace qs::gui
