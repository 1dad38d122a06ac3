/*
 * Raises an array of floats to one shared exponent, with vector code written to round as std::pow
 * does. The first query picks a path from the processor's features and tries it against std::pow;
 * a single differing bit leaves the plain loop in use for the whole process. The vector paths
 * compute 2^(y * log2 (x)) in double precision and hand the lanes they cannot treat that way to
 * std::pow. The sixteen-lane loop passes its remainder to eight lanes, then to four, then to
 * single values.
 */
#include "dsp/dynamics_eq/ExactPower.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__GLIBC__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Needs GCC with glibc on x86-64, as the results must match that library's powf; elsewhere just
// the scalar loop is built.
#define QS_EXACT_POWER_VECTOR 1
#include <immintrin.h>
#endif

namespace qs::dsp
{
namespace
{
#if QS_EXACT_POWER_VECTOR
// The tables, polynomials and order of operations of glibc's powf as it runs on processors with
// FMA and AVX2 (its ifunc choice there), so that each lane rounds to the same float. This file is
// compiled with -ffp-contract=off: only the fused steps below are fused.
alignas (32) const double logInverseCentre[16] = {
    0x1.661ec79f8f3bep+0, 0x1.571ed4aaf883dp+0, 0x1.49539f0f010b0p+0, 0x1.3c995b0b80385p+0,
    0x1.30d190c8864a5p+0, 0x1.25e227b0b8ea0p+0, 0x1.1bb4a4a1a343fp+0, 0x1.12358f08ae5bap+0,
    0x1.0953f419900a7p+0, 0x1.0000000000000p+0, 0x1.e608cfd9a47acp-1, 0x1.ca4b31f026aa0p-1,
    0x1.b2036576afce6p-1, 0x1.9c2d163a1aa2dp-1, 0x1.886e6037841edp-1, 0x1.767dcf5534862p-1};
// Entry i belongs to entry i of logInverseCentre. The pair 1 and 0 at index 9 is exact, so a base
// of 1 gives a logarithm of exactly 0.
alignas (32) const double logCentre[16] = {-0x1.efec65b963019p-2, -0x1.b0b6832d4fca4p-2,
                                           -0x1.7418b0a1fb77bp-2, -0x1.39de91a6dcf7bp-2,
                                           -0x1.01d9bf3f2b631p-2, -0x1.97c1d1b3b7af0p-3,
                                           -0x1.2f9e393af3c9fp-3, -0x1.960cbbf788d5cp-4,
                                           -0x1.a6f9db6475fcep-5, 0.0,
                                           0x1.338ca9f24f53dp-4,  0x1.476a9543891bap-3,
                                           0x1.e840b4ac4e4d2p-3,  0x1.40645f0c6651cp-2,
                                           0x1.88e9c2c1b9ff8p-2,  0x1.ce0a44eb17bccp-2};
// Highest power first: the factors of r^5, r^4, r^3, r^2 and r.
constexpr double logPoly[5] = {0x1.27616c9496e0bp-2, -0x1.71969a075c67ap-2, 0x1.ec70a6ca7baddp-2,
                               -0x1.7154748bef6c8p-1, 0x1.71547652ab82bp+0};
alignas (32) const long long exp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540};
// At this size neighbouring doubles lie 1/32 apart, so adding the constant rounds a number to a
// multiple of 1/32 and leaves the count of 32nds in the low bits. The factor 1.5 keeps negative
// inputs in the same binade.
constexpr double exp2Shift = 0x1.8p+47;
constexpr double exp2Poly[3] = {0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1};

// The masks of four double lanes as four float lanes.
__attribute__ ((target ("avx2"))) inline __m128i narrow (__m256d mask) noexcept
{
    // Both 32-bit halves of a comparison's double lane are equal, so taking the even ones loses
    // nothing. The upper half of the permuted vector is discarded.
    const __m256i toFloatLanes = _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6);
    return _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (_mm256_castpd_si256 (mask), toFloatLanes));
}

__attribute__ ((target ("avx2,fma"))) void powerOfEachAvx2 (const float* base, float exponent, float* out,
                                                            int n) noexcept
{
    // Keeps its value past the vector loop, so the scalar loop below continues where the vectors
    // stopped.
    int i = 0;
    // A zero, infinite or NaN exponent is the library's special case throughout.
    const int vectorEnd = (exponent == 0.0f || !std::isfinite (exponent)) ? 0 : n;
    const __m256d y = _mm256_set1_pd ((double)exponent);
    for (; i + 4 <= vectorEnd; i += 4)
    {
        const __m128i ix = _mm_loadu_si128 ((const __m128i*)(base + i));
        // Zero, subnormal, negative, infinite or NaN bases leave the common path.
        const __m128i offset = _mm_sub_epi32 (ix, _mm_set1_epi32 (0x00800000));
        // Compares unsigned numbers with a signed instruction by flipping the top bit. The largest
        // finite float gives an offset of 0x7effffff and passes, infinity gives 0x7f000000 and is
        // caught, and zero wraps round to 0xff800000 and is caught too.
        const __m128i specialBase =
            _mm_cmpgt_epi32 (_mm_xor_si128 (offset, _mm_set1_epi32 ((int)0x80000000u)),
                             _mm_set1_epi32 ((int)(0x7f000000u ^ 0x80000000u) - 1));
        const __m128i zeroBase = _mm_cmpeq_epi32 (ix, _mm_setzero_si128());

        // log2 (x) = log1p (z / c - 1) / ln 2 + log2 (c) + k
        const __m128i tmp = _mm_sub_epi32 (ix, _mm_set1_epi32 (0x3f330000));
        // The top four mantissa bits of the shifted pattern select the table entry. For a base of
        // 2, tmp is 0x00cd0000: the shift gives 25, the mask 9, and k below becomes 1 with a z of
        // 1.
        const __m128i index = _mm_and_si128 (_mm_srli_epi32 (tmp, 19), _mm_set1_epi32 (15));
        const __m128i top = _mm_and_si128 (tmp, _mm_set1_epi32 ((int)0xff800000u));
        // Removing the exponent part leaves z between about 0.699 and 1.398, so bases near 1 get k
        // = 0 and no large terms that would cancel.
        const __m128i iz = _mm_sub_epi32 (ix, top);
        const __m128i k = _mm_srai_epi32 (top, 23);
        const __m256d invc = _mm256_i32gather_pd (logInverseCentre, index, 8);
        const __m256d logc = _mm256_i32gather_pd (logCentre, index, 8);
        const __m256d z = _mm256_cvtps_pd (_mm_castsi128_ps (iz));
        // Fused, so the product is not rounded before the 1 is taken off; r is small and would
        // lose its low bits otherwise.
        const __m256d r = _mm256_fmadd_pd (z, invc, _mm256_set1_pd (-1.0));
        const __m256d y0 = _mm256_add_pd (_mm256_cvtepi32_pd (k), logc);
        const __m256d r2 = _mm256_mul_pd (r, r);
        // The polynomial is evaluated in pairs that are joined by r^2 and r^4. Regrouping the
        // terms could change the last bit and so the rounded float.
        __m256d ly = _mm256_fmadd_pd (_mm256_set1_pd (logPoly[0]), r, _mm256_set1_pd (logPoly[1]));
        const __m256d lp = _mm256_fmadd_pd (_mm256_set1_pd (logPoly[2]), r, _mm256_set1_pd (logPoly[3]));
        const __m256d r4 = _mm256_mul_pd (r2, r2);
        __m256d q = _mm256_fmadd_pd (_mm256_set1_pd (logPoly[4]), r, y0);
        q = _mm256_fmadd_pd (lp, r2, q);
        ly = _mm256_fmadd_pd (ly, r4, q);
        const __m256d ylogx = _mm256_mul_pd (y, ly);

        // exp2 (ylogx) = 2^(k/32) * 2^r
        __m256d kd = _mm256_add_pd (ylogx, _mm256_set1_pd (exp2Shift));
        // Taken before the shift is subtracted, while the low bits still hold the count of 32nds.
        // For ylogx = 0.52 the count is 17, kd becomes 0.53125 and er is -0.01125.
        const __m256i ki = _mm256_castpd_si256 (kd);
        kd = _mm256_sub_pd (kd, _mm256_set1_pd (exp2Shift));
        const __m256d er = _mm256_sub_pd (ylogx, kd);
        __m256i t = _mm256_i64gather_epi64 (exp2Table, _mm256_and_si256 (ki, _mm256_set1_epi64x (31)), 8);
        // The count's low five bits choose the fraction and the rest goes into the exponent field.
        // The table entries are stored reduced by their index << 47, which this addition restores:
        // count 16 turns 0x3feea09e667f3bcd into 0x3ff6a09e667f3bcd, the square root of 2, and
        // count 48 gives twice that.
        t = _mm256_add_epi64 (t, _mm256_slli_epi64 (ki, 47));
        const __m256d s = _mm256_castsi256_pd (t);
        const __m256d ez = _mm256_fmadd_pd (_mm256_set1_pd (exp2Poly[0]), er, _mm256_set1_pd (exp2Poly[1]));
        const __m256d er2 = _mm256_mul_pd (er, er);
        __m256d ey = _mm256_fmadd_pd (_mm256_set1_pd (exp2Poly[2]), er, _mm256_set1_pd (1.0));
        ey = _mm256_fmadd_pd (ez, er2, ey);
        ey = _mm256_mul_pd (ey, s);
        // The single rounding to float; everything before it stays in double.
        __m128 result = _mm256_cvtpd_ps (ey);

        // |ylogx| >= 126 leaves the common path: at or below -150 the result is 0, just above it
        // the library rounds its own way, and from -149 to -126 it takes the common path.
        const __m256d underflow = _mm256_cmp_pd (ylogx, _mm256_set1_pd (-150.0), _CMP_LE_OQ);
        const __m256d nearUnderflow =
            _mm256_and_pd (_mm256_cmp_pd (ylogx, _mm256_set1_pd (-150.0), _CMP_GT_OQ),
                           _mm256_cmp_pd (ylogx, _mm256_set1_pd (-149.0), _CMP_LT_OQ));
        // "Not less than" is also true for NaN, so such a lane goes to the library as well.
        const __m256d large = _mm256_cmp_pd (ylogx, _mm256_set1_pd (126.0), _CMP_NLT_UQ);
        // Lanes with a special base carry a meaningless ylogx, so the range masks are ignored for
        // them.
        const __m128i zero = _mm_or_si128 (zeroBase, _mm_andnot_si128 (specialBase, narrow (underflow)));
        const __m128i scalar =
            _mm_or_si128 (_mm_andnot_si128 (zeroBase, specialBase),
                          _mm_andnot_si128 (specialBase, narrow (_mm256_or_pd (nearUnderflow, large))));
        result = _mm_andnot_ps (_mm_castsi128_ps (zero), result);
        _mm_storeu_ps (out + i, result);
        if (const int scalarBits = _mm_movemask_ps (_mm_castsi128_ps (scalar)); scalarBits != 0)
        {
            // The bases are read again after the results were stored, so out must not overlap
            // base.
            for (int lane = 0; lane < 4; ++lane)
                if ((scalarBits >> lane) & 1)
                    out[i + lane] = std::pow (base[i + lane], exponent);
        }
    }
    // Takes the last one to three values, or the whole array when the exponent kept vectorEnd at
    // 0.
    for (; i < n; ++i)
        out[i] = std::pow (base[i], exponent);
}

// The tables stay in registers, where a two-register permute looks up eight entries without
// reading memory. The 32 entries of exp2 fill four registers.
struct Avx512Tables
{
    __m512d invcLow, invcHigh, logcLow, logcHigh;
    __m512i exp2[4];
};

// The common path of eight lanes from the pieces of their bases (table index, scaled mantissa and
// binary exponent): ylogx = y * log2 (x) and 2^ylogx, not yet rounded to float.
__attribute__ ((target ("avx512f"), always_inline)) inline __m512d commonEight (const Avx512Tables& tables,
                                                                                __m512d y, __m512i index,
                                                                                __m256i iz, __m256i k,
                                                                                __m512d& ylogx) noexcept
{
    // The permute uses the low four bits of the index: three for the place and one for the choice
    // between the low and high register.
    const __m512d invc = _mm512_permutex2var_pd (tables.invcLow, index, tables.invcHigh);
    const __m512d logc = _mm512_permutex2var_pd (tables.logcLow, index, tables.logcHigh);
    const __m512d z = _mm512_cvtps_pd (_mm256_castsi256_ps (iz));
    const __m512d r = _mm512_fmadd_pd (z, invc, _mm512_set1_pd (-1.0));
    const __m512d y0 = _mm512_add_pd (_mm512_cvtepi32_pd (k), logc);
    const __m512d r2 = _mm512_mul_pd (r, r);
    // The same steps in the same order as in powerOfEachAvx2; a change to one must be made to the
    // other, or the paths may round differently.
    __m512d ly = _mm512_fmadd_pd (_mm512_set1_pd (logPoly[0]), r, _mm512_set1_pd (logPoly[1]));
    const __m512d lp = _mm512_fmadd_pd (_mm512_set1_pd (logPoly[2]), r, _mm512_set1_pd (logPoly[3]));
    const __m512d r4 = _mm512_mul_pd (r2, r2);
    __m512d q = _mm512_fmadd_pd (_mm512_set1_pd (logPoly[4]), r, y0);
    q = _mm512_fmadd_pd (lp, r2, q);
    ly = _mm512_fmadd_pd (ly, r4, q);
    ylogx = _mm512_mul_pd (y, ly);

    __m512d kd = _mm512_add_pd (ylogx, _mm512_set1_pd (exp2Shift));
    const __m512i ki = _mm512_castpd_si512 (kd);
    kd = _mm512_sub_pd (kd, _mm512_set1_pd (exp2Shift));
    const __m512d er = _mm512_sub_pd (ylogx, kd);
    // No mask is needed, as the permute ignores the bits above the fourth. Both halves of the
    // table are read and the bit worth 16 picks one: count 17 reads entries 1 and 17 and keeps 17.
    const __m512i low = _mm512_permutex2var_epi64 (tables.exp2[0], ki, tables.exp2[1]);
    const __m512i high = _mm512_permutex2var_epi64 (tables.exp2[2], ki, tables.exp2[3]);
    __m512i t = _mm512_mask_blend_epi64 (_mm512_test_epi64_mask (ki, _mm512_set1_epi64 (16)), low, high);
    t = _mm512_add_epi64 (t, _mm512_slli_epi64 (ki, 47));
    const __m512d s = _mm512_castsi512_pd (t);
    const __m512d ez = _mm512_fmadd_pd (_mm512_set1_pd (exp2Poly[0]), er, _mm512_set1_pd (exp2Poly[1]));
    const __m512d er2 = _mm512_mul_pd (er, er);
    __m512d ey = _mm512_fmadd_pd (_mm512_set1_pd (exp2Poly[2]), er, _mm512_set1_pd (1.0));
    ey = _mm512_fmadd_pd (ez, er2, ey);
    return _mm512_mul_pd (ey, s);
}

// Lanes where -149 <= ylogx < 126: the common path's result stands.
__attribute__ ((target ("avx512f"), always_inline)) inline __mmask8 inCommonRange (__m512d ylogx) noexcept
{
    // Ordered comparisons are false for NaN, so a NaN lane counts as outside the range.
    return _mm512_cmp_pd_mask (ylogx, _mm512_set1_pd (-149.0), _CMP_GE_OQ) &
           _mm512_cmp_pd_mask (ylogx, _mm512_set1_pd (126.0), _CMP_LT_OQ);
}

// Eight lanes with every case the library treats apart.
__attribute__ ((target ("avx512f"), always_inline)) inline void
powerOfEight (const Avx512Tables& tables, __m512d y, const float* base, float exponent, float* out) noexcept
{
    const __m256i ix = _mm256_loadu_si256 ((const __m256i*)base);
    // Zero, subnormal, negative, infinite or NaN bases leave the common path.
    const __m256i offset = _mm256_sub_epi32 (ix, _mm256_set1_epi32 (0x00800000));
    // The same sign-flip comparison as in the four-lane version, here turned into one bit per
    // lane.
    const __m256i specialBase =
        _mm256_cmpgt_epi32 (_mm256_xor_si256 (offset, _mm256_set1_epi32 ((int)0x80000000u)),
                            _mm256_set1_epi32 ((int)(0x7f000000u ^ 0x80000000u) - 1));
    const int specialBits = _mm256_movemask_ps (_mm256_castsi256_ps (specialBase));

    const __m256i tmp = _mm256_sub_epi32 (ix, _mm256_set1_epi32 (0x3f330000));
    const __m512i index =
        _mm512_cvtepu32_epi64 (_mm256_and_si256 (_mm256_srli_epi32 (tmp, 19), _mm256_set1_epi32 (15)));
    const __m256i top = _mm256_and_si256 (tmp, _mm256_set1_epi32 ((int)0xff800000u));
    __m512d ylogx;
    __m512d ey =
        commonEight (tables, y, index, _mm256_sub_epi32 (ix, top), _mm256_srai_epi32 (top, 23), ylogx);
    // Leaves early when the eight lanes are all ordinary, which skips the masks below.
    if (specialBits == 0 && inCommonRange (ylogx) == 0xff)
    {
        _mm256_storeu_ps (out, _mm512_cvtpd_ps (ey));
        return;
    }
    const int zeroBaseBits =
        _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (ix, _mm256_setzero_si256())));
    const int underflowBits = (int)_mm512_cmp_pd_mask (ylogx, _mm512_set1_pd (-150.0), _CMP_LE_OQ);
    const int nearUnderflowBits = (int)(_mm512_cmp_pd_mask (ylogx, _mm512_set1_pd (-150.0), _CMP_GT_OQ) &
                                        _mm512_cmp_pd_mask (ylogx, _mm512_set1_pd (-149.0), _CMP_LT_OQ));
    const int largeBits = (int)_mm512_cmp_pd_mask (ylogx, _mm512_set1_pd (126.0), _CMP_NLT_UQ);
    // Range bits count just for lanes with an ordinary base, so no lane is both zeroed and sent to
    // std::pow.
    const int zeroBits = zeroBaseBits | (underflowBits & ~specialBits);
    const int scalarBits = (specialBits & ~zeroBaseBits) | ((nearUnderflowBits | largeBits) & ~specialBits);
    ey = _mm512_mask_mov_pd (ey, (__mmask8)zeroBits, _mm512_setzero_pd());
    _mm256_storeu_ps (out, _mm512_cvtpd_ps (ey));
    if (scalarBits != 0)
    {
        // Reads base after out was written, so the two arrays must not overlap here either.
        for (int lane = 0; lane < 8; ++lane)
            if ((scalarBits >> lane) & 1)
                out[lane] = std::pow (base[lane], exponent);
    }
}

__attribute__ ((target ("avx512f"))) void powerOfEachAvx512 (const float* base, float exponent, float* out,
                                                             int n) noexcept
{
    int i = 0;
    const int vectorEnd = (exponent == 0.0f || !std::isfinite (exponent)) ? 0 : n;
    const __m512d y = _mm512_set1_pd ((double)exponent);
    // Loaded once per call and shared by the sixteen-lane and eight-lane loops.
    const Avx512Tables tables{_mm512_loadu_pd (logInverseCentre),
                              _mm512_loadu_pd (logInverseCentre + 8),
                              _mm512_loadu_pd (logCentre),
                              _mm512_loadu_pd (logCentre + 8),
                              {_mm512_loadu_si512 (exp2Table), _mm512_loadu_si512 (exp2Table + 8),
                               _mm512_loadu_si512 (exp2Table + 16), _mm512_loadu_si512 (exp2Table + 24)}};
    // Sixteen lanes share the integer steps; where any lane leaves the common path, both halves are
    // computed again with every case.
    for (; i + 16 <= vectorEnd; i += 16)
    {
        const __m512i ix = _mm512_loadu_si512 (base + i);
        // AVX-512 compares unsigned numbers directly, so the sign flip is not needed; the limit is
        // the same.
        const __mmask16 special = _mm512_cmpgt_epu32_mask (
            _mm512_sub_epi32 (ix, _mm512_set1_epi32 (0x00800000)), _mm512_set1_epi32 (0x7f000000 - 1));
        const __m512i tmp = _mm512_sub_epi32 (ix, _mm512_set1_epi32 (0x3f330000));
        const __m512i index = _mm512_and_si512 (_mm512_srli_epi32 (tmp, 19), _mm512_set1_epi32 (15));
        const __m512i top = _mm512_and_si512 (tmp, _mm512_set1_epi32 ((int)0xff800000u));
        const __m512i iz = _mm512_sub_epi32 (ix, top);
        const __m512i k = _mm512_srai_epi32 (top, 23);
        __m512d ylogxLow, ylogxHigh;
        // Doubles are twice as wide as floats, so the sixteen lanes are finished as two groups of
        // eight.
        const __m512d eyLow = commonEight (tables, y, _mm512_cvtepu32_epi64 (_mm512_castsi512_si256 (index)),
                                           _mm512_castsi512_si256 (iz), _mm512_castsi512_si256 (k), ylogxLow);
        const __m512d eyHigh =
            commonEight (tables, y, _mm512_cvtepu32_epi64 (_mm512_extracti64x4_epi64 (index, 1)),
                         _mm512_extracti64x4_epi64 (iz, 1), _mm512_extracti64x4_epi64 (k, 1), ylogxHigh);
        // The two range masks are joined bit by bit: a lane outside the range in either half
        // clears its bit and fails the test for 0xff.
        if (special == 0 && (inCommonRange (ylogxLow) & inCommonRange (ylogxHigh)) == 0xff)
        {
            _mm256_storeu_ps (out + i, _mm512_cvtpd_ps (eyLow));
            _mm256_storeu_ps (out + i + 8, _mm512_cvtpd_ps (eyHigh));
            continue;
        }
        // Nothing has been stored for these sixteen lanes yet, so both halves can start again from
        // the bases.
        powerOfEight (tables, y, base + i, exponent, out + i);
        powerOfEight (tables, y, base + i + 8, exponent, out + i + 8);
    }
    // Runs at most once, since fewer than sixteen values remain when vectorEnd is n.
    for (; i + 8 <= vectorEnd; i += 8)
        powerOfEight (tables, y, base + i, exponent, out + i);
    // With n = 30 the loops above take 16 and 8, and the remaining 6 become one step of four and
    // two single values. With a zero, infinite or NaN exponent i is still 0 and the whole array
    // goes to the scalar loop there.
    powerOfEachAvx2 (base + i, exponent, out + i, n - i);
}

enum class VectorPath
{
    none,
    avx2,
    avx512
};

void runPath (VectorPath path, const float* base, float exponent, float* out, int n) noexcept
{
    // Callers must rule out none first, as it would run the AVX2 code here.
    if (path == VectorPath::avx512)
        powerOfEachAvx512 (base, exponent, out, n);
    else
        powerOfEachAvx2 (base, exponent, out, n);
}

// The C library runs its FMA build of powf where FMA and AVX2 are usable; the vector form must
// give its results here.
VectorPath choosePath() noexcept
{
    // Tested even for the AVX-512 path, because that path finishes its remainder with the AVX2
    // function.
    if (!__builtin_cpu_supports ("avx2") || !__builtin_cpu_supports ("fma"))
        return VectorPath::none;
    const auto path = __builtin_cpu_supports ("avx512f") ? VectorPath::avx512 : VectorPath::avx2;
    // Bases across the range the library handles in each of its ways, and a few exponents.
    float bases[64];
    // The integer division lowers the exponent at every second step: i = 5 gives 1.078125 / 4 =
    // 0.26953125, and the last base lies just below 2^-30.
    for (int i = 0; i < 64; ++i)
        bases[i] = std::ldexp (1.0f + (float)i / 64.0f, -i / 2);
    // The first three trial values are replaced by zero, one and a subnormal number, which the
    // formula above does not reach.
    bases[0] = 0.0f;
    bases[1] = 1.0f;
    bases[2] = 1.0e-40f;
    for (const float exponent : {1.0f, 2.5f, 10.0f, 100.0f, 0.5f})
    {
        float vector[64];
        runPath (path, bases, exponent, vector, 64);
        for (int i = 0; i < 64; ++i)
        {
            const float scalar = std::pow (bases[i], exponent);
            // Compares bits, not values, so even a zero of the wrong sign counts as a mismatch. A
            // failing AVX-512 path gives none; AVX2 is not tried after it.
            if (std::memcmp (&scalar, &vector[i], sizeof (float)) != 0)
                return VectorPath::none;
        }
    }
    return path;
}

// Chosen once per process; callers ask exactPowerIsVectorised() before their audio runs.
VectorPath chosenPath() noexcept
{
    // The language runs this initialisation once even when several threads arrive together. The
    // first call pays for the 320 trial powers, later ones just read the result.
    static const VectorPath path = choosePath();
    return path;
}
#endif
} // namespace

void exactPowerOfEach (const float* base, float exponent, float* out, int n, bool vectorised) noexcept
{
#if QS_EXACT_POWER_VECTOR
    // A false flag forces the scalar loop without asking for the path, so the trial is not started
    // from here.
    if (vectorised && chosenPath() != VectorPath::none)
    {
        runPath (chosenPath(), base, exponent, out, n);
        return;
    }
#else
    (void)vectorised;
#endif
    // Used for callers that decline the vector form, for processors that failed the trial and for
    // builds without it. An n of 0 writes nothing.
    for (int i = 0; i < n; ++i)
        out[i] = std::pow (base[i], exponent);
}

bool exactPowerIsVectorised() noexcept
{
#if QS_EXACT_POWER_VECTOR
    // The first call runs the trial, so asking ahead of time keeps that work out of the first
    // block.
    return chosenPath() != VectorPath::none;
#else
    return false;
#endif
}
} // namespace qs::dsp
