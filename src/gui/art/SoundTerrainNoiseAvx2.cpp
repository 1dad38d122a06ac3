/*
 * Evaluates eight octaves of the value noise per point in AVX2 lanes, which may belong to one
 * sampling position or be divided between two. A table of octave scales is prepared once;
 * octavesAvx2 multiplies the positions by it, blends the two sets of lanes and passes them to
 * noiseLanes, which does the lattice lookup and interpolation. The raw lane values are stored
 * unweighted for the caller to sum. Callers must first establish that the processor runs AVX2.
 */
#include "gui/art/SoundTerrainNoise.h"

#if QS_ART_VECTOR
namespace qs::gui::soundTerrain
{
namespace
{
// Each octave's scale as the plain form's running product makes it; row s starts again at
// lane s, for a second point's octaves there.
struct Scales
{
    float rows[NoiseLattice::kLanes + 1][NoiseLattice::kLanes] = {};
    Scales()
    {
        float q[NoiseLattice::kLanes] = {};
        float v = 1.0f;
        for (auto& s : q)
        {
            s = v;
            v *= 2.03f;
        }
        // Row 3 holds q0 q1 q2 q0 q1 q2 q3 q4. Row kLanes is the plain sequence with no restart.
        for (int s = 0; s <= NoiseLattice::kLanes; ++s)
            for (int l = 0; l < NoiseLattice::kLanes; ++l)
                rows[s][l] = l < s ? q[l] : q[l - s];
    }
};
const Scales scales;

// The plain form's steps lane by lane, no fused products.
__attribute__ ((target ("avx2"))) inline __m256
noiseLanes (const std::uint32_t* rows, const std::uint32_t* pairs, __m256 x, __m256 y) noexcept
{
    // Clearing the sign bit gives the absolute value, and the ordered comparison is false for NaN,
    // so such lanes count as outside.
    const __m256 sign = _mm256_set1_ps (-0.0f), far = _mm256_set1_ps (1.0e9f);
    const __m256 inside = _mm256_and_ps (_mm256_cmp_ps (_mm256_andnot_ps (sign, x), far, _CMP_LT_OQ),
                                         _mm256_cmp_ps (_mm256_andnot_ps (sign, y), far, _CMP_LT_OQ));
    const __m256 fx = _mm256_floor_ps (x), fy = _mm256_floor_ps (y);
    const __m256i mask = _mm256_set1_epi32 (255);
    // The mask wraps negative cells too, -1 becoming 255. It also bounds the indices of lanes
    // outside the range, whose conversion yields no useful integer, so the gathers below stay
    // inside the tables.
    const __m256i i = _mm256_and_si256 (_mm256_cvttps_epi32 (fx), mask),
                  j = _mm256_and_si256 (_mm256_cvttps_epi32 (fy), mask);
    const __m256i row = _mm256_i32gather_epi32 (reinterpret_cast<const int*> (rows), i, 4);
    const __m256i low =
        _mm256_i32gather_epi32 (reinterpret_cast<const int*> (pairs),
                                _mm256_add_epi32 (_mm256_and_si256 (row, _mm256_set1_epi32 (0xFFFF)), j), 4);
    const __m256i high = _mm256_i32gather_epi32 (reinterpret_cast<const int*> (pairs),
                                                 _mm256_add_epi32 (_mm256_srli_epi32 (row, 16), j), 4);
    // A pair fills only 16 bits, so the shifted half needs no mask.
    const __m256 v00 = _mm256_cvtepi32_ps (_mm256_and_si256 (low, mask)),
                 v01 = _mm256_cvtepi32_ps (_mm256_srli_epi32 (low, 8)),
                 v10 = _mm256_cvtepi32_ps (_mm256_and_si256 (high, mask)),
                 v11 = _mm256_cvtepi32_ps (_mm256_srli_epi32 (high, 8));
    const __m256 three = _mm256_set1_ps (3.0f), two = _mm256_set1_ps (2.0f);
    const __m256 tx = _mm256_sub_ps (x, fx), ty = _mm256_sub_ps (y, fy);
    // The weight eases in and out of a cell: tx = 0.25 gives 0.0625 * 2.5 = 0.15625.
    const __m256 sx = _mm256_mul_ps (_mm256_mul_ps (tx, tx), _mm256_sub_ps (three, _mm256_mul_ps (two, tx)));
    const __m256 sy = _mm256_mul_ps (_mm256_mul_ps (ty, ty), _mm256_sub_ps (three, _mm256_mul_ps (two, ty)));
    const __m256 a = _mm256_add_ps (v00, _mm256_mul_ps (_mm256_sub_ps (v10, v00), sx));
    const __m256 b = _mm256_add_ps (v01, _mm256_mul_ps (_mm256_sub_ps (v11, v01), sx));
    const __m256 v =
        _mm256_div_ps (_mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), sy)), _mm256_set1_ps (255.0f));
    // Outside lanes were computed along with the others and are replaced only here.
    return _mm256_blendv_ps (_mm256_set1_ps (0.5f), v, inside);
}
} // namespace

// split must lie in 0..kLanes, as it picks a row of scales. out receives N * kLanes floats, and
// both positions are read even when one of them gets no lanes.
template <int N>
__attribute__ ((target ("avx2"))) void NoiseLattice::octavesAvx2 (const float* ax, const float* ay,
                                                                  const float* bx, const float* by, int split,
                                                                  float* out) const noexcept
{
    const __m256 qa = _mm256_loadu_ps (scales.rows[kLanes]), qb = _mm256_loadu_ps (scales.rows[split]);
    // Lanes numbered above split - 1 take the second position: split 4 selects lanes 4..7, split 8
    // none and split 0 all of them.
    const __m256 second = _mm256_castsi256_ps (
        _mm256_cmpgt_epi32 (_mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32 (split - 1)));
    for (int p = 0; p < N; ++p)
    {
        const __m256 x = _mm256_blendv_ps (_mm256_mul_ps (qa, _mm256_set1_ps (ax[p])),
                                           _mm256_mul_ps (qb, _mm256_set1_ps (bx[p])), second);
        const __m256 y = _mm256_blendv_ps (_mm256_mul_ps (qa, _mm256_set1_ps (ay[p])),
                                           _mm256_mul_ps (qb, _mm256_set1_ps (by[p])), second);
        _mm256_storeu_ps (out + p * kLanes, noiseLanes (rows, pairs, x, y));
    }
}

template void NoiseLattice::octavesAvx2<1> (const float*, const float*, const float*, const float*, int,
                                            float*) const noexcept;
template void NoiseLattice::octavesAvx2<3> (const float*, const float*, const float*, const float*, int,
                                            float*) const noexcept;
} // namespace qs::gui::soundTerrain
#endif
