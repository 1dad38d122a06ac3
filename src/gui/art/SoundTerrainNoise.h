#pragma once

#include <cmath>
#include <cstdint>

#include "gui/art/ArtVectorForm.h"

namespace qs::gui::soundTerrain
{
// floor without a library call, for values within +-1e9.
inline float floorOf (float v) noexcept
{
    const auto i = (float)(int)v;
    return i > v ? i - 1.0f : i;
}

// The land's value-noise lattice: 256 x 256 cells repeating, read through a permutation P of
// 0..255 held twice over. rows[i] holds P at i and at i + 1 (16 bits each), pairs[a] P at a and at
// a + 1 (8 bits each): a cell's corners are pairs[P[i] + j] and pairs[P[i + 1] + j], also where
// j + 1 wraps to 0, as P[P[i] + 256] is P[P[i]]. Both tables stay in the first-level cache.
struct NoiseLattice
{
    static constexpr int kLanes = 8;
    std::uint32_t rows[256] = {}, pairs[511] = {};

    // From a permutation of 0..255 read twice over (512 entries).
    void build (const unsigned char* perm);

    // The noise at (x, y), 0..1; 0.5 far beyond any place the camera reaches, or not a number.
    float value (float x, float y) const noexcept
    {
        if (!(std::abs (x) < 1.0e9f && std::abs (y) < 1.0e9f))
            return 0.5f;
        const float fx = floorOf (x), fy = floorOf (y);
        const auto i = (unsigned)(int)fx & 255u, j = (unsigned)(int)fy & 255u;
        const auto r = rows[i];
        const auto low = pairs[(r & 0xFFFFu) + j], high = pairs[(r >> 16) + j];
        const float v00 = (float)(low & 255u), v01 = (float)(low >> 8);
        const float v10 = (float)(high & 255u), v11 = (float)(high >> 8);
        const float tx = x - fx, ty = y - fy;
        const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
        const float a = v00 + (v10 - v00) * sx, b = v01 + (v11 - v01) * sx;
        return (a + (b - a) * sy) / 255.0f;
    }

    // The sum of octaves 0..n-1 of the noise at (x, y), each 2.03 times finer and half as strong
    // as the one before, over the sum of their strengths. wide: the octaves side by side in the
    // AVX2 form where the machine runs it; both forms give the same value.
    float fractal (float x, float y, int octaves, bool wide = true) const noexcept
    {
        float out = 0;
        fractals<1> (&x, &y, octaves, &out, wide);
        return out;
    }
    // N of them at once (N is 1 or 3), so that their reads overlap.
    template <int N>
    void fractals (const float* x, const float* y, int octaves, float* out, bool wide = true) const noexcept;
    // N pairs of them: a at (ax, ay), b at (bx, by); where their octaves fit in one wide step
    // together they take one.
    template <int N>
    void fractalPairs (const float* ax, const float* ay, int aOctaves, const float* bx, const float* by,
                       int bOctaves, float* a, float* b, bool wide = true) const noexcept;
    float fractalPlain (float x, float y, int octaves) const noexcept;
#if QS_ART_VECTOR
    // The values of eight octaves at N points, eight to a point: lanes below split are the
    // octaves at a, from split on those at b.
    template <int N>
    void octavesAvx2 (const float* ax, const float* ay, const float* bx, const float* by, int split,
                      float* out) const noexcept;
#endif
};
} // namespace qs::gui::soundTerrain
