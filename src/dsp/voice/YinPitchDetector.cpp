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
}

float detectPitchYin (YinState& state, const float* x, int count) noexcept
{
    state.confidence = 0.0f;
    if (count < state.maxLag || state.maxLag <= 0)
        return 0.0f;

    const int W = std::min ({count / 2, state.maxLag, (int)state.difference.size()});
    state.lagCount = W;
    float* d = state.difference.data();
    float* nd = state.normalisedDifference.data();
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
            d[t + k] = nd[t + k] = (float)sums[k];
        firstLeft = t + lagsPerPass;
    }
#endif
    for (int t = firstLeft; t < W; ++t)
    {
        double sum = 0.0;
        for (int j = 0; j < W; ++j)
        {
            const double delta = (double)x[j] - (double)x[j + t];
            sum += delta * delta;
        }
        d[t] = nd[t] = (float)sum;
    }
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
