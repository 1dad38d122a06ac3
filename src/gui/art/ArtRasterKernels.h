#pragma once

#include "gui/art/ArtRaster.h"
#include "gui/art/ArtVectorForm.h"

#include <algorithm>
#include <cstdint>

// The coverage raster's flush step, a run of one row's cells through the dithered colour table, in
// its plain form and its wide (AVX2) form (ArtRasterAvx2.cpp), which writes the same bytes.
namespace qs::gui::rasterKernels
{
inline constexpr int dither[4][4] = {
    {0, 128, 32, 160}, {192, 64, 224, 96}, {48, 176, 16, 144}, {240, 112, 208, 80}};

// Pixels from to to of row y; the table holds 256 ARGB pixels as words.
inline void ditherRun (std::uint32_t* line, const std::uint16_t* cells, int y, int from, int to,
                       const std::uint32_t* table) noexcept
{
    const int* d = dither[y & 3];
    for (int x = from; x < to; ++x)
        line[x] = table[std::min (255, ((int)cells[x] + d[x & 3]) >> 8)];
}

#if QS_ART_VECTOR
void ditherRunAvx2 (std::uint32_t* line, const std::uint16_t* cells, int y, int from, int to,
                    const std::uint32_t* table) noexcept;
#endif
} // namespace qs::gui::rasterKernels
