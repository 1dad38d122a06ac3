#include "dsp/voice/YinPitchDetector.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qs::dsp
{
void YinState::prepare (double newSampleRate, int newFrameSize)
{
    sampleRate = newSampleRate;
    frameSize = newFrameSize;
    maxLag = std::max (0, newFrameSize / 2);
    normalisedDifference.assign ((size_t)maxLag, 0.0f);
    difference.assign ((size_t)maxLag, 0.0f);
    lagCount = 0;

    // Lags below W of a 2 W span never wrap around a circular correlation of 2 W points or more.
    const int n = maxLag > 0 ? 2 * (int)fftFriendlySize ((unsigned)maxLag) : 0;
    transform.setSize (n);
    head.assign ((size_t)n, 0.0f);
    span.assign ((size_t)n, 0.0f);
    products.assign ((size_t)n, 0.0f);
    headSpectrum.assign ((size_t)n / 2, {});
    spanSpectrum.assign ((size_t)n / 2, {});
    transformGain = 1.0f;
    if (n > 0)
    {
        head[0] = 1.0f;
        transform.forward (head.data(), headSpectrum.data());
        transform.inverse (headSpectrum.data(), head.data());
        transformGain = head[0];
        std::fill (head.begin(), head.end(), 0.0f);
    }
}

namespace
{
double plainDifference (const float* x, int W, int t) noexcept
{
    double sum = 0.0;
    for (int j = 0; j < W; ++j)
    {
        const double delta = (double)x[j] - (double)x[j + t];
        sum += delta * delta;
    }
    return sum;
}

// d(t) = sum over j < W of (x[j] - x[j + t])^2, summed directly.
void sumDifferences (const float* x, int W, float* d) noexcept
{
    // Eight lags at a time share each x[j]; every lag still sums its terms in order of j.
    constexpr int lagsPerPass = 8;
    int firstLeft = 0;
#if defined(__SSE2__)
    for (int t = 0; t + lagsPerPass <= W; t += lagsPerPass)
    {
        __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd(), s3 = _mm_setzero_pd();
        const float* shifted = x + t;
        for (int j = 0; j < W; ++j)
        {
            const __m128d xj = _mm_set1_pd ((double)x[j]);
            const __m128 lo = _mm_loadu_ps (shifted + j), hi = _mm_loadu_ps (shifted + j + 4);
            const __m128d d0 = _mm_sub_pd (xj, _mm_cvtps_pd (lo));
            const __m128d d1 = _mm_sub_pd (xj, _mm_cvtps_pd (_mm_movehl_ps (lo, lo)));
            const __m128d d2 = _mm_sub_pd (xj, _mm_cvtps_pd (hi));
            const __m128d d3 = _mm_sub_pd (xj, _mm_cvtps_pd (_mm_movehl_ps (hi, hi)));
            s0 = _mm_add_pd (s0, _mm_mul_pd (d0, d0));
            s1 = _mm_add_pd (s1, _mm_mul_pd (d1, d1));
            s2 = _mm_add_pd (s2, _mm_mul_pd (d2, d2));
            s3 = _mm_add_pd (s3, _mm_mul_pd (d3, d3));
        }
        double sums[lagsPerPass];
        _mm_storeu_pd (sums, s0);
        _mm_storeu_pd (sums + 2, s1);
        _mm_storeu_pd (sums + 4, s2);
        _mm_storeu_pd (sums + 6, s3);
        for (int k = 0; k < lagsPerPass; ++k)
            d[t + k] = (float)sums[k];
        firstLeft = t + lagsPerPass;
    }
#endif
    for (int t = firstLeft; t < W; ++t)
        d[t] = (float)plainDifference (x, W, t);
}

// The same through the transform: d(t) = e(0) + e(t) - 2 r(t), with e(t) the energy of
// x[t .. t + W) kept as a running double sum and r(t) = sum over j < W of x[j] x[j + t] from the
// product of two spectra. The products' rounding stays below 1e-6 of sqrt(e(0) E), E the energy of
// the whole span; a lag whose difference comes out below 1e-3 of that (near an exact repetition,
// or where the first half is all but silent) is summed directly, so that no difference the
// normalisation divides by is made of rounding.
void transformDifferences (YinState& s, const float* x, int W, float* d) noexcept
{
    double e0 = 0.0;
    for (int j = 0; j < W; ++j)
        e0 += (double)x[j] * (double)x[j];
    double whole = e0;
    for (int j = W; j < 2 * W; ++j)
        whole += (double)x[j] * (double)x[j];
    // Far below audibility the float products would underflow: such frames are summed directly.
    if (!(e0 * whole > 1e-30))
    {
        sumDifferences (x, W, d);
        return;
    }

    const int n = s.transform.getSize();
    std::copy (x, x + W, s.head.begin());
    std::fill (s.head.begin() + W, s.head.end(), 0.0f);
    std::copy (x, x + 2 * W, s.span.begin());
    std::fill (s.span.begin() + 2 * W, s.span.end(), 0.0f);
    s.transform.forward (s.head.data(), s.headSpectrum.data());
    s.transform.forward (s.span.data(), s.spanSpectrum.data());
    auto* a = s.headSpectrum.data();
    const auto* b = s.spanSpectrum.data();
    // Bin 0 holds the real DC and Nyquist values side by side.
    a[0] = {a[0].real() * b[0].real(), a[0].imag() * b[0].imag()};
    for (int k = 1; k < n / 2; ++k)
    {
        const float ar = a[k].real(), ai = a[k].imag(), br = b[k].real(), bi = b[k].imag();
        a[k] = {ar * br + ai * bi, ar * bi - ai * br};
    }
    s.transform.inverse (a, s.products.data());

    const double scale = 1.0 / (double)s.transformGain;
    const double floor = 1e-3 * std::sqrt (e0 * whole);
    double et = e0;
    d[0] = 0.0f;
    int below = 0;
    for (int t = 1; t < W; ++t)
    {
        et += (double)x[t + W - 1] * (double)x[t + W - 1] - (double)x[t - 1] * (double)x[t - 1];
        const double value = e0 + et - 2.0 * scale * (double)s.products[(size_t)t];
        d[t] = value >= floor ? (float)value : -1.0f;
        below += value >= floor ? 0 : 1;
    }
    // Many such lags (a sound starting after silence) are summed together, eight at a time.
    if (below > 16)
        sumDifferences (x, W, d);
    else if (below > 0)
        for (int t = 1; t < W; ++t)
            if (d[t] < 0.0f)
                d[t] = (float)plainDifference (x, W, t);
}
} // namespace

float detectPitchYin (YinState& state, const float* x, int count) noexcept
{
    state.confidence = 0.0f;
    if (count < state.maxLag || state.maxLag <= 0)
        return 0.0f;

    const int W = std::min ({count / 2, state.maxLag, (int)state.difference.size()});
    state.lagCount = W;
    float* d = state.difference.data();
    float* nd = state.normalisedDifference.data();
    if (state.transform.getSize() >= 2 * W)
        transformDifferences (state, x, W, d);
    else
        sumDifferences (x, W, d);
    std::copy (d, d + W, nd);
    nd[0] = 1.0f;
    double running = 0.0;
    for (int t = 1; t < W; ++t)
    {
        running += d[t];
        nd[t] = running > 0.0 ? (float)(d[t] * (double)t / running) : 1.0f;
    }

    int lag = -1;
    for (int t = 2; t < W; ++t)
    {
        if (nd[t] < state.threshold)
        {
            while (t + 1 < W && nd[t] > nd[t + 1])
                ++t;
            if (t == W - 1)
                return 0.0f;
            lag = t;
            break;
        }
    }
    if (lag < 0)
    {
        if (W <= 3)
            return 0.0f;
        int best = 2;
        for (int t = 3; t < W; ++t)
            if (nd[t] < nd[best])
                best = t;
        if (!(nd[best] < 2.0f * state.threshold) || best >= W - 1)
            return 0.0f;
        lag = best;
    }

    double refined = lag;
    if (lag >= 1 && lag < W - 1)
    {
        const double denominator = 2.0 * (2.0 * d[lag] - d[lag + 1] - d[lag - 1]);
        if (std::abs (denominator) >= 1e-9)
            refined = lag + (d[lag + 1] - d[lag - 1]) / denominator;
    }
    state.confidence = std::clamp (1.0f - nd[lag], 0.0f, 1.0f);
    return (float)(state.sampleRate / refined);
}
} // namespace qs::dsp
