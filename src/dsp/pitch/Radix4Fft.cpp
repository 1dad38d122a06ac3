/*
 * Computes forward and inverse complex transforms by recursion from the full size down to blocks
 * of 4 or 2 points, then combines them in radix-4 passes on the way back up. setSize builds the
 * twiddle table and the scratch pair, run starts the recursion, transform walks it and radix4Pass
 * does the arithmetic. Results alternate between the caller's output and the scratch, so one
 * object serves one call at a time, and setSize must come before a transform.
 */
#include "dsp/pitch/Radix4Fft.h"

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace qs::dsp
{
void Radix4Fft::setSize (int m)
{
    size = m > 0 ? m : 0;
    // The largest index radix4Pass uses is 3 c (q - 1), which stays below 3 size / 4, so the table
    // stops there. Size 16 has 12 entries and a largest index of 9.
    const auto count = (size_t)(3 * size / 4);
    twiddleRe.assign (count, 0.0f);
    twiddleIm.assign (count, 0.0f);
    for (size_t k = 0; k < count; ++k)
    {
        // Each angle is computed afresh in double, so rounding errors do not build up along the
        // table.
        const double angle = -2.0 * 3.141592653589793 * (double)k / (double)size;
        twiddleRe[k] = (float)std::cos (angle);
        twiddleIm[k] = (float)std::sin (angle);
    }
    scratchRe.assign ((size_t)size, 0.0f);
    scratchIm.assign ((size_t)size, 0.0f);
}

void Radix4Fft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    run<false> (inRe, inIm, outRe, outIm);
}

void Radix4Fft::inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    run<true> (inRe, inIm, outRe, outIm);
}

template <bool inverseDirection>
void Radix4Fft::run (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    // A size of 0 matches neither branch and leaves the output untouched.
    if (size == 1)
    {
        outRe[0] = inRe[0];
        outIm[0] = inIm[0];
    }
    else if (size > 1)
    {
        transform<inverseDirection> (size, 1, inRe, inIm, outRe, outIm, scratchRe.data(), scratchIm.data());
    }
}

// For every b < stride, the n-point transform of the sequence src[b + stride i] goes to
// dst[b + stride k]; the two buffers dst and tmp alternate down the recursion.
template <bool inverseDirection>
void Radix4Fft::transform (int n, int stride, const float* sr, const float* si, float* dr, float* di,
                           float* tr, float* ti) noexcept
{
    if (n >= 8)
    {
        // The quarter-size transforms go into tmp with dst as their scratch, so that the pass
        // below reads tmp and writes dst without overlap. For size 64 the 4-point blocks land in
        // the output, the 16-point pass in the scratch and the 64-point pass in the output again.
        transform<inverseDirection> (n / 4, stride * 4, sr, si, tr, ti, dr, di);
        radix4Pass<inverseDirection> (n, stride, tr, ti, dr, di);
    }
    else if (n == 4)
    {
        radix4Pass<inverseDirection> (4, stride, sr, si, dr, di);
    }
    else
    {
        // n is 2 here, which happens when log2 of the size is odd: 32 goes 32, 8, 2, with stride
        // 16 at the end. The butterfly needs no twiddle, as its one factor is 1.
        for (int b = 0; b < stride; ++b)
        {
            const float ar = sr[b], ai = si[b], br = sr[stride + b], bi = si[stride + b];
            dr[b] = ar + br;
            di[b] = ai + bi;
            dr[stride + b] = ar - br;
            di[stride + b] = ai - bi;
        }
    }
}

template <bool inverseDirection>
void Radix4Fft::radix4Pass (int n, int s, const float* sr, const float* si, float* dr, float* di) noexcept
{
    const int q = n / 4;
    // The n-point twiddles are every c-th entry of the full table: with size 64 and n = 16, c is
    // 4.
    const int c = size / n;
    // The table holds the forward factors; the sign conjugates them, and the quarter turn of y1 -
    // y3, for the inverse.
    const float sign = inverseDirection ? -1.0f : 1.0f;
    // Counts the butterflies the vector loop has done; the scalar loop takes over from there. With
    // q = 1 or 2 the scalar loop does them all.
    int first = 0;
#if defined(__SSE2__)
    if (s == 1)
    {
        // The outermost pass has one butterfly per twiddle: four butterflies side by side, their
        // inputs transposed into place; each lane does the scalar loop's arithmetic.
        const __m128 sg = _mm_set1_ps (sign);
        const float* twr = twiddleRe.data();
        const float* twi = twiddleIm.data();
        for (; first + 4 <= q; first += 4)
        {
            const int j = first;
            const auto twiddles = [j, c] (const float* table, int k)
            {
                return _mm_setr_ps (table[k * c * j], table[k * c * (j + 1)], table[k * c * (j + 2)],
                                    table[k * c * (j + 3)]);
            };
            const __m128 w1r = twiddles (twr, 1), w1i = _mm_mul_ps (sg, twiddles (twi, 1));
            const __m128 w2r = twiddles (twr, 2), w2i = _mm_mul_ps (sg, twiddles (twi, 2));
            const __m128 w3r = twiddles (twr, 3), w3i = _mm_mul_ps (sg, twiddles (twi, 3));
            __m128 y0r = _mm_loadu_ps (sr + 4 * j), x1r = _mm_loadu_ps (sr + 4 * j + 4),
                   x2r = _mm_loadu_ps (sr + 4 * j + 8), x3r = _mm_loadu_ps (sr + 4 * j + 12);
            __m128 y0i = _mm_loadu_ps (si + 4 * j), x1i = _mm_loadu_ps (si + 4 * j + 4),
                   x2i = _mm_loadu_ps (si + 4 * j + 8), x3i = _mm_loadu_ps (si + 4 * j + 12);
            // Before the transpose a register holds the four inputs of one butterfly; after it,
            // one input of four butterflies, as the lanes below need.
            _MM_TRANSPOSE4_PS (y0r, x1r, x2r, x3r);
            _MM_TRANSPOSE4_PS (y0i, x1i, x2i, x3i);
            const __m128 y1r = _mm_sub_ps (_mm_mul_ps (w1r, x1r), _mm_mul_ps (w1i, x1i));
            const __m128 y1i = _mm_add_ps (_mm_mul_ps (w1r, x1i), _mm_mul_ps (w1i, x1r));
            const __m128 y2r = _mm_sub_ps (_mm_mul_ps (w2r, x2r), _mm_mul_ps (w2i, x2i));
            const __m128 y2i = _mm_add_ps (_mm_mul_ps (w2r, x2i), _mm_mul_ps (w2i, x2r));
            const __m128 y3r = _mm_sub_ps (_mm_mul_ps (w3r, x3r), _mm_mul_ps (w3i, x3i));
            const __m128 y3i = _mm_add_ps (_mm_mul_ps (w3r, x3i), _mm_mul_ps (w3i, x3r));
            const __m128 s02r = _mm_add_ps (y0r, y2r), s02i = _mm_add_ps (y0i, y2i);
            const __m128 d02r = _mm_sub_ps (y0r, y2r), d02i = _mm_sub_ps (y0i, y2i);
            const __m128 s13r = _mm_add_ps (y1r, y3r), s13i = _mm_add_ps (y1i, y3i);
            const __m128 d13r = _mm_sub_ps (y1r, y3r), d13i = _mm_sub_ps (y1i, y3i);
            _mm_storeu_ps (dr + j, _mm_add_ps (s02r, s13r));
            _mm_storeu_ps (di + j, _mm_add_ps (s02i, s13i));
            _mm_storeu_ps (dr + 2 * q + j, _mm_sub_ps (s02r, s13r));
            _mm_storeu_ps (di + 2 * q + j, _mm_sub_ps (s02i, s13i));
            _mm_storeu_ps (dr + q + j, _mm_add_ps (d02r, _mm_mul_ps (sg, d13i)));
            _mm_storeu_ps (di + q + j, _mm_sub_ps (d02i, _mm_mul_ps (sg, d13r)));
            _mm_storeu_ps (dr + 3 * q + j, _mm_sub_ps (d02r, _mm_mul_ps (sg, d13i)));
            _mm_storeu_ps (di + 3 * q + j, _mm_add_ps (d02i, _mm_mul_ps (sg, d13r)));
        }
    }
#endif
    for (int j = first; j < q; ++j)
    {
        const float w1r = twiddleRe[(size_t)(c * j)], w1i = sign * twiddleIm[(size_t)(c * j)];
        const float w2r = twiddleRe[(size_t)(2 * c * j)], w2i = sign * twiddleIm[(size_t)(2 * c * j)];
        const float w3r = twiddleRe[(size_t)(3 * c * j)], w3i = sign * twiddleIm[(size_t)(3 * c * j)];
        // The four inputs of butterfly j lie s apart in one group of 4 s values, while its outputs
        // go q s apart; this regrouping is what leaves the result in natural order without a bit
        // reversal.
        const float* x0r = sr + s * 4 * j;
        const float* x0i = si + s * 4 * j;
        float* d0r = dr + s * j;
        float* d0i = di + s * j;
        for (int b = 0; b < s; ++b)
        {
            const float y0r = x0r[b], y0i = x0i[b];
            const float x1r = x0r[s + b], x1i = x0i[s + b];
            const float x2r = x0r[2 * s + b], x2i = x0i[2 * s + b];
            const float x3r = x0r[3 * s + b], x3i = x0i[3 * s + b];
            const float y1r = w1r * x1r - w1i * x1i, y1i = w1r * x1i + w1i * x1r;
            const float y2r = w2r * x2r - w2i * x2i, y2i = w2r * x2i + w2i * x2r;
            const float y3r = w3r * x3r - w3i * x3i, y3i = w3r * x3i + w3i * x3r;
            const float s02r = y0r + y2r, s02i = y0i + y2i, d02r = y0r - y2r, d02i = y0i - y2i;
            const float s13r = y1r + y3r, s13i = y1i + y3i, d13r = y1r - y3r, d13i = y1i - y3i;
            d0r[b] = s02r + s13r;
            d0i[b] = s02i + s13i;
            d0r[2 * q * s + b] = s02r - s13r;
            d0i[2 * q * s + b] = s02i - s13i;
            // forward: (y0 - y2) -/+ i (y1 - y3) at q and 3q; inverse: the signs exchanged
            d0r[q * s + b] = d02r + sign * d13i;
            d0i[q * s + b] = d02i - sign * d13r;
            d0r[3 * q * s + b] = d02r - sign * d13i;
            d0i[3 * q * s + b] = d02i + sign * d13r;
        }
    }
}
} // namespace qs::dsp
