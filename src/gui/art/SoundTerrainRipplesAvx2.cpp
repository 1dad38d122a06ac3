/*
 * Computes the ripple sum eight lanes at a time with AVX2, taking the same arithmetic steps in the
 * same order as sumPlain() so that the two agree. Where the plain form branches, this one builds
 * masks, computes the whole group and blanks the rejected lanes before adding. expLanes() and
 * sinLanes() supply the curves. The target attribute turns AVX2 on per function, so sum() must
 * check the machine before it calls in here.
 */
#include "gui/art/SoundTerrainRipples.h"

#if QS_ART_VECTOR
namespace qs::gui
{
namespace
{
// The plain form's steps lane by lane, no fused products.
__attribute__ ((target ("avx2"))) inline __m256 expLanes (__m256 x) noexcept
{
    // The clamp keeps n at -126 or above: -87 gives floor (-125.01) = -126, and the exponent field
    // below becomes 1, the smallest of a normal float.
    x = _mm256_max_ps (_mm256_set1_ps (-87.0f), x);
    const __m256 n = _mm256_floor_ps (
        _mm256_add_ps (_mm256_mul_ps (x, _mm256_set1_ps (1.44269504088896341f)), _mm256_set1_ps (0.5f)));
    // ln 2 is taken off in two parts. The first has so few bits that its product with n is exact,
    // which keeps r accurate.
    const __m256 r = _mm256_sub_ps (_mm256_sub_ps (x, _mm256_mul_ps (n, _mm256_set1_ps (0.693359375f))),
                                    _mm256_mul_ps (n, _mm256_set1_ps (-2.12194440e-4f)));
    const __m256 z = _mm256_mul_ps (r, r);
    __m256 p = _mm256_set1_ps (1.9875691500e-4f);
    p = _mm256_add_ps (_mm256_mul_ps (p, r), _mm256_set1_ps (1.3981999507e-3f));
    p = _mm256_add_ps (_mm256_mul_ps (p, r), _mm256_set1_ps (8.3334519073e-3f));
    p = _mm256_add_ps (_mm256_mul_ps (p, r), _mm256_set1_ps (4.1665795894e-2f));
    p = _mm256_add_ps (_mm256_mul_ps (p, r), _mm256_set1_ps (1.6666665459e-1f));
    p = _mm256_add_ps (_mm256_mul_ps (p, r), _mm256_set1_ps (5.0000001201e-1f));
    const __m256 y = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (p, z), r), _mm256_set1_ps (1.0f));
    // Builds 2^n by writing n + 127 into the exponent bits: n = -1 gives 126 and a scale of 0.5.
    const __m256i bits =
        _mm256_slli_epi32 (_mm256_add_epi32 (_mm256_cvttps_epi32 (n), _mm256_set1_epi32 (127)), 23);
    return _mm256_mul_ps (y, _mm256_castsi256_ps (bits));
}

__attribute__ ((target ("avx2"))) inline __m256 sinLanes (__m256 x) noexcept
{
    const __m256 k = _mm256_floor_ps (
        _mm256_add_ps (_mm256_mul_ps (x, _mm256_set1_ps (0.318309886183790672f)), _mm256_set1_ps (0.5f)));
    // Pi too is subtracted in parts, largest first; one rounded product would lose the low bits of
    // r when k is large.
    __m256 r = _mm256_sub_ps (x, _mm256_mul_ps (k, _mm256_set1_ps (3.140625f)));
    r = _mm256_sub_ps (r, _mm256_mul_ps (k, _mm256_set1_ps (9.67502593994140625e-4f)));
    r = _mm256_sub_ps (r, _mm256_mul_ps (k, _mm256_set1_ps (1.509957990978376432e-7f)));
    const __m256 z = _mm256_mul_ps (r, r);
    __m256 p = _mm256_set1_ps (-2.50521083854417188e-8f);
    p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (2.75573192239858907e-6f));
    p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (-1.98412698412698413e-4f));
    p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (8.33333333333333333e-3f));
    p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (-1.66666666666666667e-1f));
    const __m256 s = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (p, z), r), r);
    // sin (r + k * pi) is -sin (r) for odd k, so the lowest bit of k moves up to the sign bit and
    // flips s there.
    const __m256i odd = _mm256_slli_epi32 (_mm256_cvttps_epi32 (k), 31);
    return _mm256_xor_ps (s, _mm256_castsi256_ps (odd));
}
} // namespace

// Loads are aligned, which relies on the arrays' 32-byte alignment and on k being a multiple of
// eight.
__attribute__ ((target ("avx2"))) float SoundTerrainRippleLanes::sumAvx2 (float x, float z) const noexcept
{
    const __m256 px = _mm256_set1_ps (x), pz = _mm256_set1_ps (z);
    __m256 lanes = _mm256_setzero_ps();
    for (int g = 0; g < groups; ++g)
    {
        const int k = g * kLanes;
        const __m256 dx = _mm256_sub_ps (px, _mm256_load_ps (centreX + k)),
                     dz = _mm256_sub_ps (pz, _mm256_load_ps (centreZ + k));
        const __m256 squared = _mm256_add_ps (_mm256_mul_ps (dx, dx), _mm256_mul_ps (dz, dz));
        const __m256 hollow =
            _mm256_and_ps (_mm256_cmp_ps (squared, _mm256_load_ps (hollowFrom + k), _CMP_GT_OQ),
                           _mm256_cmp_ps (squared, _mm256_load_ps (hollowTo + k), _CMP_LT_OQ));
        const __m256 culled = _mm256_or_ps (
            _mm256_or_ps (_mm256_cmp_ps (squared, _mm256_load_ps (outerBound + k), _CMP_GT_OQ),
                          _mm256_cmp_ps (squared, _mm256_load_ps (innerBound + k), _CMP_LT_OQ)),
            _mm256_or_ps (hollow, _mm256_cmp_ps (squared, _mm256_load_ps (hollowCore + k), _CMP_LT_OQ)));
        // Leaves early when all eight lanes are rejected. In a partly filled group the unused
        // lanes set their bits through outerBound = -1.
        if (_mm256_movemask_ps (culled) == 0xFF)
            continue;
        __m256 best = _mm256_set1_ps (std::numeric_limits<float>::max());
        for (int p = 0; p < kPieces; ++p)
        {
            const __m256 sx = _mm256_load_ps (startX[p] + k), sz = _mm256_load_ps (startZ[p] + k);
            const __m256 ex = _mm256_load_ps (stepX[p] + k), ez = _mm256_load_ps (stepZ[p] + k);
            const __m256 along = _mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (px, sx), ex),
                                                               _mm256_mul_ps (_mm256_sub_ps (pz, sz), ez)),
                                                _mm256_load_ps (inverse[p] + k));
            // On a tie or a NaN these intrinsics return their second operand, while std::max and
            // std::min return their first. The operands are swapped against the plain form to
            // match it, here and for best below.
            const __m256 t = _mm256_min_ps (_mm256_load_ps (high[p] + k),
                                            _mm256_max_ps (_mm256_load_ps (low[p] + k), along));
            const __m256 ox = _mm256_sub_ps (_mm256_sub_ps (px, sx), _mm256_mul_ps (ex, t));
            const __m256 oz = _mm256_sub_ps (_mm256_sub_ps (pz, sz), _mm256_mul_ps (ez, t));
            best = _mm256_min_ps (best, _mm256_add_ps (_mm256_mul_ps (ox, ox), _mm256_mul_ps (oz, oz)));
        }
        const __m256 d = _mm256_sqrt_ps (best);
        const __m256 beyond =
            _mm256_or_ps (_mm256_cmp_ps (d, _mm256_load_ps (outer + k), _CMP_GT_OQ),
                          _mm256_and_ps (_mm256_cmp_ps (d, _mm256_load_ps (inner + k), _CMP_LT_OQ),
                                         _mm256_cmp_ps (d, _mm256_set1_ps (1.05f), _CMP_GT_OQ)));
        // A rejected lane still runs through the arithmetic below as long as one neighbour in the
        // group is wanted; the mask keeps its result out.
        const __m256 skipped = _mm256_or_ps (culled, beyond);
        if (_mm256_movemask_ps (skipped) == 0xFF)
            continue;
        const __m256 m = _mm256_sub_ps (d, _mm256_load_ps (radius + k));
        // The ridge only where a lane is near its outline.
        const __m256 near = _mm256_andnot_ps (skipped, _mm256_cmp_ps (d, _mm256_set1_ps (1.2f), _CMP_LT_OQ));
        const __m256 ridge =
            _mm256_movemask_ps (near) == 0
                ? _mm256_setzero_ps()
                : _mm256_and_ps (
                      near,
                      _mm256_mul_ps (expLanes (_mm256_mul_ps (_mm256_mul_ps (d, d),
                                                              _mm256_set1_ps (soundTerrain::ridgeFall))),
                                     _mm256_set1_ps (0.3f)));
        const __m256 wave =
            _mm256_mul_ps (_mm256_mul_ps (expLanes (_mm256_mul_ps (_mm256_mul_ps (m, m),
                                                                   _mm256_set1_ps (soundTerrain::waveFall))),
                                          sinLanes (_mm256_mul_ps (_mm256_set1_ps (16.0f), m))),
                           _mm256_set1_ps (0.1f));
        const __m256 added = _mm256_mul_ps (_mm256_add_ps (wave, ridge), _mm256_load_ps (amplitude + k));
        // andnot turns skipped lanes into zero, so their running totals stay as they were.
        lanes = _mm256_add_ps (lanes, _mm256_andnot_ps (skipped, added));
    }
    alignas (32) float sums[kLanes];
    // Adds the lanes in index order like sumPlain(), since another order could round differently.
    _mm256_store_ps (sums, lanes);
    float total = 0.0f;
    for (float v : sums)
        total += v;
    return total;
}
} // namespace qs::gui
#endif
