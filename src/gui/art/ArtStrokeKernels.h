#pragma once

#include "gui/art/ArtStrokeRaster.h"
#include "gui/art/ArtVectorForm.h"

#include <cstdint>
#include <cstring>

// The stroke raster's pixel steps that its plain form and its wide (AVX2) kernels share, and the
// wide kernels themselves (ArtStrokeKernelsAvx2.cpp). The wide kernels keep the plain form's
// rounding step for step, so that both draw the same picture.
namespace qs::gui::strokeKernels
{
// A pixel blended with a premultiplied colour at a coverage level, by the edge table's own rule: a
// whole pixel takes the colour as it is.
template <typename Pixel>
inline void blendAtLevel (Pixel& pixel, juce::PixelARGB colour, std::uint32_t level) noexcept
{
    if (level >= 255)
        pixel.blend (colour);
    else
        pixel.blend (colour, level);
}

// The words of eight of a coverage tile that hold any coverage, as getInkedTiles marks them.
inline std::uint32_t inkedWords (const std::uint8_t* tile) noexcept
{
    std::uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
    {
        std::uint64_t word;
        std::memcpy (&word, tile + 8 * i, sizeof (word));
        mask |= word != 0 ? 1u << i : 0u;
    }
    return mask;
}

// The most layers one tile blend takes: the wide blend keeps a word's layers as bits of one mask.
constexpr int blendLayersMost = 64;
static_assert (blendLayersMost <= 64, "a word's layers are the bits of one 64-bit mask");

#if QS_ART_VECTOR
// Covers one segment's words in the coverage tiles at blocks, as ArtStrokeRaster's plain form does.
void coverWordsAvx2 (const ArtStrokeRaster::SegmentRun& s, std::uint8_t* blocks,
                     const ArtStrokeRaster::CoverWord* words, size_t count) noexcept;
// Blends the layers of one tile of ARGB pixels, columns x0 to x1 (x0 a multiple of eight), rows
// y0 to y1, each layer's coverage rows rowBytes apart and its inked words of eight set in words.
// The colours are premultiplied, each channel at most the alpha (as juce::Colour gives them).
void blendTileArgbAvx2 (const std::uint8_t* const* coverage, const juce::PixelARGB* colours,
                        const std::uint32_t* words, int layers, juce::Image::BitmapData& picture, int x0,
                        int x1, int y0, int y1, int rowBytes) noexcept;
// The words of eight of a coverage tile that hold any coverage, as inkedWords finds them.
std::uint32_t inkedWordsAvx2 (const std::uint8_t* tile) noexcept;
// Covers a narrow segment's rows, as ArtStrokeRaster's plain form covers their words.
void coverNarrowRowsAvx2 (const ArtStrokeRaster::SegmentRun& s,
                          const ArtStrokeRaster::NarrowRows& rows) noexcept;
// Screens 32 single-channel pixels at that alpha and clears their coverage.
void screenThirtyTwoAvx2 (std::uint8_t* coverage, std::uint8_t* pixels, std::uint32_t alpha) noexcept;
#endif
} // namespace qs::gui::strokeKernels
