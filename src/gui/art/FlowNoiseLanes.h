#pragma once

#include "gui/art/FlowNoise.h"

#if defined(__SSE2__)
#include <emmintrin.h>

// The flow noise's forms for four lanes at once, each lane as the plain form works it out, bit for
// bit: the same steps in the same order, none fused.
namespace qs::gui::flowLanes
{
constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;

inline __m128 selectLanes (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

// std::floor of four values within the int range, as the noise cells are: the truncation, one less
// below it.
inline __m128 cellFloorLanes (__m128 v) noexcept
{
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    return _mm_sub_ps (t, _mm_and_ps (_mm_cmpgt_ps (t, v), _mm_set1_ps (1.0f)));
}

// std::floor of any four values: past 2^23 they are whole.
inline __m128 floorLanes (__m128 v) noexcept
{
    const __m128 below = cellFloorLanes (v);
    const __m128 whole = _mm_cmpnlt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), v), _mm_set1_ps (8388608.0f));
    return selectLanes (whole, v, below);
}

// fastSin of four angles.
inline __m128 fastSinLanes (__m128 a) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 turns =
        floorLanes (_mm_add_ps (_mm_mul_ps (a, _mm_set1_ps (1.0f / twoPi)), _mm_set1_ps (0.5f)));
    a = _mm_sub_ps (a, _mm_mul_ps (_mm_set1_ps (twoPi), turns));
    const __m128 y =
        _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (4.0f / pi), a),
                    _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (4.0f / (pi * pi)), a), _mm_andnot_ps (signBit, a)));
    return _mm_add_ps (
        y, _mm_mul_ps (_mm_set1_ps (0.225f), _mm_sub_ps (_mm_mul_ps (y, _mm_andnot_ps (signBit, y)), y)));
}

inline __m128 smoothLanes (__m128 t) noexcept
{
    return _mm_mul_ps (_mm_mul_ps (t, t),
                       _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (_mm_set1_ps (2.0f), t)));
}

// The snapping's remainder after whole turns of two angles, in doubles.
inline __m128 wrapPairToTurn (__m128d v) noexcept
{
    const __m128d T = _mm_set1_pd ((double)twoPi), one = _mm_set1_pd (1.0);
    const __m128d q = _mm_mul_pd (v, _mm_set1_pd (1.0 / (double)twoPi));
    __m128d n = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (q));
    n = _mm_sub_pd (n, _mm_and_pd (_mm_cmpgt_pd (n, q), one));
    __m128d r = _mm_sub_pd (v, _mm_mul_pd (n, T));
    const __m128d below = _mm_cmplt_pd (r, _mm_setzero_pd());
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
    const __m128d above = _mm_and_pd (_mm_cmpge_pd (r, T), _mm_cmpge_pd (magnitude, one));
    r = _mm_add_pd (r, _mm_and_pd (below, T));
    r = _mm_sub_pd (r, _mm_and_pd (above, T));
    return _mm_cvtpd_ps (r);
}

// Four angles snapped at once, each lane as snapAngleToEightDirections snaps it.
inline __m128 snapAnglesToEightDirections (__m128 a, __m128 k) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f), one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f),
                 two = _mm_set1_ps (2.0f), quarters = _mm_set1_ps (pi / 4.0f);
    __m128 c = _mm_movelh_ps (wrapPairToTurn (_mm_cvtps_pd (a)),
                              wrapPairToTurn (_mm_cvtps_pd (_mm_movehl_ps (a, a))));
    const __m128 share = _mm_div_ps (c, quarters), whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (share));
    const __m128 up = _mm_and_ps (_mm_cmpge_ps (_mm_sub_ps (share, whole), half), one);
    const __m128 d = _mm_mul_ps (_mm_add_ps (whole, up), quarters);
    c = _mm_sub_ps (c, d);
    const __m128 twoPis = _mm_set1_ps (twoPi);
    c = selectLanes (_mm_cmpgt_ps (c, _mm_set1_ps (pi)), _mm_sub_ps (c, twoPis),
                     selectLanes (_mm_cmplt_ps (c, _mm_set1_ps (-pi)), _mm_add_ps (c, twoPis), c));
    const __m128 e = _mm_div_ps (_mm_mul_ps (two, _mm_andnot_ps (signBit, c)), quarters);
    const __m128 bend = _mm_add_ps (
        _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (k, e), e), _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (two, e))),
        _mm_mul_ps (_mm_mul_ps (half, k), _mm_sub_ps (one, k)));
    __m128 snapped = _mm_add_ps (d, _mm_mul_ps (c, bend));
    // Far or not finite angles: the plain form's library remainder.
    const int far =
        _mm_movemask_ps (_mm_cmpnlt_ps (_mm_andnot_ps (signBit, a), _mm_set1_ps (snapWrapsExactlyBelow)));
    if (far != 0)
    {
        alignas (16) float angles[4], bends[4], out[4];
        _mm_store_ps (angles, a);
        _mm_store_ps (bends, k);
        _mm_store_ps (out, snapped);
        for (int l = 0; l < 4; ++l)
            if ((far & (1 << l)) != 0)
                out[l] = snapAngleToEightDirections (angles[l], bends[l]);
        snapped = _mm_load_ps (out);
    }
    return snapped;
}
} // namespace qs::gui::flowLanes
#endif
