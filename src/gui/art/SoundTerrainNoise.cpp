/*
 * Packs a permutation into two lookup tables and sums octaves of value noise read through them.
 * build fills the tables before sampling; the fractal calls then choose between eight lanes at
 * once and a plain loop over value(). Scales, weights and sums are formed in the same order on
 * both paths, because float rounding depends on order and the two must agree.
 */
#include "gui/art/SoundTerrainNoise.h"

namespace qs::gui::soundTerrain
{
void NoiseLattice::build (const unsigned char* perm)
{
    for (unsigned i = 0; i < 256; ++i)
        rows[i] = (std::uint32_t)perm[i] | (std::uint32_t)perm[i + 1] << 16;
    // A lookup index is a permutation value plus j, at most 255 + 255 = 510, hence 511 entries;
    // the last one reads perm[511].
    for (unsigned a = 0; a < 511; ++a)
        pairs[a] = (std::uint32_t)perm[a] | (std::uint32_t)perm[a + 1] << 8;
}

#if QS_ART_VECTOR
namespace
{
// The octaves' sum over their strengths, in the plain form's order.
float octaveSum (const float* values, int octaves) noexcept
{
    // Three octaves weigh 0.5, 0.25 and 0.125, so the sum is divided by 0.875 and stays within
    // 0..1; zero octaves give 0.
    float sum = 0.0f, weights = 0.0f, a = 0.5f;
    for (int k = 0; k < octaves; ++k)
    {
        sum += a * values[k];
        weights += a;
        a *= 0.5f;
    }
    return weights > 0.0f ? sum / weights : 0.0f;
}
} // namespace
#endif

template <int N>
void NoiseLattice::fractals (const float* x, const float* y, int octaves, float* out,
                             [[maybe_unused]] bool wide) const noexcept
{
#if QS_ART_VECTOR
    // A split of kLanes gives all eight lanes to the one point; lanes past octaves are computed
    // but not summed.
    if (wide && octaves <= kLanes && artVectorFormRuns())
    {
        float values[(std::size_t) (N * kLanes)];
        octavesAvx2<N> (x, y, x, y, kLanes, values);
        for (int p = 0; p < N; ++p)
            out[p] = octaveSum (values + p * kLanes, octaves);
        return;
    }
#endif
    for (int p = 0; p < N; ++p)
        out[p] = fractalPlain (x[p], y[p], octaves);
}

template <int N>
void NoiseLattice::fractalPairs (const float* ax, const float* ay, int aOctaves, const float* bx,
                                 const float* by, int bOctaves, float* a, float* b, bool wide) const noexcept
{
#if QS_ART_VECTOR
    // aOctaves also serves as a table row and a pointer offset, so negatives must not get through.
    // With 4 and 3 octaves, a takes lanes 0..3, b lanes 4..6, and lane 7 is ignored.
    if (wide && aOctaves >= 0 && bOctaves >= 0 && aOctaves + bOctaves <= kLanes && artVectorFormRuns())
    {
        float values[(std::size_t) (N * kLanes)];
        octavesAvx2<N> (ax, ay, bx, by, aOctaves, values);
        for (int p = 0; p < N; ++p)
        {
            a[p] = octaveSum (values + p * kLanes, aOctaves);
            b[p] = octaveSum (values + p * kLanes + aOctaves, bOctaves);
        }
        return;
    }
#endif
    // Too many octaves for one shared step can still go wide separately.
    fractals<N> (ax, ay, aOctaves, a, wide);
    fractals<N> (bx, by, bOctaves, b, wide);
}

// The template bodies live here, so another N needs its own instantiation.
template void NoiseLattice::fractals<1> (const float*, const float*, int, float*, bool) const noexcept;
template void NoiseLattice::fractals<3> (const float*, const float*, int, float*, bool) const noexcept;
template void NoiseLattice::fractalPairs<1> (const float*, const float*, int, const float*, const float*, int,
                                             float*, float*, bool) const noexcept;
template void NoiseLattice::fractalPairs<3> (const float*, const float*, int, const float*, const float*, int,
                                             float*, float*, bool) const noexcept;

float NoiseLattice::fractalPlain (float x, float y, int octaves) const noexcept
{
    float sum = 0.0f, weights = 0.0f, q = 1.0f, a = 0.5f;
    for (int k = 0; k < octaves; ++k)
    {
        sum += a * value (q * x, q * y);
        weights += a;
        q *= 2.03f;
        a *= 0.5f;
    }
    return weights > 0.0f ? sum / weights : 0.0f;
}
} // namespace qs::gui::soundTerrain
