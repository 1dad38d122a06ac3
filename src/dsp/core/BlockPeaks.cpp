/*
 * Reduces sample arrays to their extremes: one level for a block, or a minimum and a maximum for
 * each column of a longer signal.
 */
#include "dsp/core/BlockPeaks.h"

#include "core/SampleGuards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qs::dsp
{
float finitePeak (const float* left, const float* right, int numSamples) noexcept
{
    const float peak = largestMagnitude (left, right, numSamples);
    return isNonFinite (peak) ? -1.0f : peak;
}

void columnPeaks (const float* x, int total, int available, int columns, std::vector<float>& minima,
                  std::vector<float>& maxima)
{
    minima.assign ((size_t)columns, 0.0f);
    maxima.assign ((size_t)columns, 0.0f);
    for (int i = 0; i < columns; ++i)
    {
        // Both bounds come from the same formula, so neighbouring spans meet without gap or
        // overlap: 10 samples in 4 columns give 0-2, 2-5, 5-7 and 7-10, end excluded.
        const auto from = (int)std::trunc ((double)i / columns * total);
        const auto to = std::min (available, (int)std::trunc ((double)(i + 1) / columns * total));
        if (to <= from)
            continue;
        float lo = 1.0f, hi = -1.0f;
        for (int k = from; k < to; ++k)
        {
            lo = std::min (lo, x[k]);
            hi = std::max (hi, x[k]);
        }
        minima[(size_t)i] = lo;
        maxima[(size_t)i] = hi;
    }
}
} // namespace qs::dsp
