#include "gui/art/SoundTerrainNoise.h"

namespace qs::gui::soundTerrain
{
void NoiseLattice::build (const unsigned char* perm)
{
    for (unsigned i = 0; i < 256; ++i)
        rows[i] = (std::uint32_t)perm[i] | (std::uint32_t)perm[i + 1] << 16;
    for (unsigned a = 0; a < 511; ++a)
        pairs[a] = (std::uint32_t)perm[a] | (std::uint32_t)perm[a + 1] << 8;
    corners.resize (256 * 256);
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned j = 0; j < 256; ++j)
        {
            const unsigned i1 = (i + 1u) & 255u, j1 = (j + 1u) & 255u;
            corners[i * 256 + j] = (std::uint32_t)perm[perm[i] + j] | (std::uint32_t)perm[perm[i1] + j] << 8 |
                                   (std::uint32_t)perm[perm[i] + j1] << 16 |
                                   (std::uint32_t)perm[perm[i1] + j1] << 24;
        }
}

template <int N>
void NoiseLattice::fractals (const float* x, const float* y, const int* octaves, float* out,
                             [[maybe_unused]] bool wide) const noexcept
{
#if QS_ART_VECTOR
    bool fits = wide && artVectorFormRuns();
    for (int p = 0; p < N; ++p)
        fits = fits && octaves[p] <= kLanes;
    if (fits)
    {
        float values[(std::size_t) (N * kLanes)];
        octavesAvx2<N> (x, y, values);
        for (int p = 0; p < N; ++p)
        {
            float sum = 0.0f, weights = 0.0f, a = 0.5f;
            for (int k = 0; k < octaves[p]; ++k)
            {
                sum += a * values[p * kLanes + k];
                weights += a;
                a *= 0.5f;
            }
            out[p] = weights > 0.0f ? sum / weights : 0.0f;
        }
        return;
    }
#endif
    for (int p = 0; p < N; ++p)
        out[p] = fractalPlain (x[p], y[p], octaves[p]);
}

template void NoiseLattice::fractals<1> (const float*, const float*, const int*, float*, bool) const noexcept;
template void NoiseLattice::fractals<2> (const float*, const float*, const int*, float*, bool) const noexcept;
template void NoiseLattice::fractals<3> (const float*, const float*, const int*, float*, bool) const noexcept;
template void NoiseLattice::fractals<6> (const float*, const float*, const int*, float*, bool) const noexcept;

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
