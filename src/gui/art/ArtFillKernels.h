#pragma once

// A libc header first: the vector form's test reads the libc's own mark.
#include <cstdint>

#include "gui/art/ArtVectorForm.h"

// The fill raster's sweep of one tile, in its plain form and its wide (AVX2) form
// (ArtFillKernelsAvx2.cpp), which keeps the plain form's steps and so gives the same coverage.
namespace qs::gui::fillKernels
{
// A tile's signed areas, 32 columns of eight rows (a column's rows together), summed along each
// row from the winding carried in (which is left as carried out) into coverage levels, 32 bytes a
// row: the winding's share of 256, 255 at a whole pixel or more (non-zero winding). The sums are
// left clear. Returns whether any level is above zero.
inline bool sweepTile (float* sums, float* winding, std::uint8_t* coverage) noexcept
{
    std::uint32_t any = 0;
    for (int x = 0; x < 32; ++x)
        for (int r = 0; r < 8; ++r)
        {
            winding[r] += sums[x * 8 + r];
            sums[x * 8 + r] = 0.0f;
            const float share = winding[r] < 0.0f ? -winding[r] : winding[r];
            const auto level = (std::uint8_t) (int)(share * 256.0f < 255.0f ? share * 256.0f : 255.0f);
            coverage[r * 32 + x] = level;
            any |= level;
        }
    return any != 0;
}

#if QS_ART_VECTOR
bool sweepTileAvx2 (float* sums, float* winding, std::uint8_t* coverage) noexcept;
#endif
} // namespace qs::gui::fillKernels
