/*
 * Reads a sample array between its samples, and uses the same reading to fade the last samples of
 * a loop into a second position inside that loop.
 */
#include "dsp/core/CubicInterpolation.h"

#include <algorithm>

namespace qs::dsp
{
float interpolateCubic (const float* samples, int count, double position) noexcept
{
    if (samples == nullptr || count < 1)
        return 0.0f;
    const auto i = (long long)position; // toward zero
    const auto t = (float)(position - (double)i);
    const auto at = [samples, count] (long long k)
    { return samples[std::clamp<long long> (k, 0, (long long)count - 1)]; };
    const float y0 = at (i - 1), y1 = at (i), y2 = at (i + 1), y3 = at (i + 2);
    // Nested polynomial in t: at t = 0 the result is exactly y1, and towards t = 1 it approaches
    // y2, so adjacent segments join.
    return y1 + t * (0.5f * (y2 - y0) + t * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3) +
                                             t * (1.5f * (y1 - y2) + 0.5f * (y3 - y0))));
}

float applyLoopCrossfade (float sample, const float* samples, int count, double position, int start, int end,
                          int length, int fade, bool reverse) noexcept
{
    if (fade <= 0 || fade >= length)
        return sample;
    // With start 100, length 100 and fade 10, position 195 gives rel 95, partner 105 and w 0.5; in
    // reverse with end 200 the partner is 194.
    auto rel = position - (double)start;
    if (rel < 0.0)
        rel += (double)length;
    const auto fadeStart = (double)(length - fade);
    if (rel < fadeStart)
        return sample;
    auto partner = (double)start + (rel - fadeStart);
    if (reverse)
        partner = (double)(end - 1) - (partner - (double)start);
    const auto w = (float)(1.0 - (rel - fadeStart) / (double)fade);
    return interpolateCubic (samples, count, partner) * (1.0f - w) + sample * w;
}
} // namespace qs::dsp
