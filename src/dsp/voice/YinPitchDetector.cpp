#include "dsp/voice/YinPitchDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::dsp
{
namespace
{
using Doubles = double __attribute__ ((vector_size (16)));
} // namespace

void YinState::prepare (double newSampleRate, int newFrameSize)
{
    sampleRate = newSampleRate;
    frameSize = newFrameSize;
    maxLag = std::max (0, newFrameSize / 2);
    normalisedDifference.assign ((size_t)maxLag, 0.0f);
    difference.assign ((size_t)maxLag, 0.0f);
    widened.assign ((size_t)maxLag * 2, 0.0);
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
    // Sixteen lags side by side, each lane summing in the plain loop's order, over the samples
    // widened once.
    constexpr int wide = 16;
    int lag0 = 0;
    if (state.widened.size() >= (size_t)(2 * W))
    {
        double* w = state.widened.data();
        for (int j = 0; j < 2 * W; ++j)
            w[j] = (double)x[j];
        for (; lag0 + wide <= W; lag0 += wide)
        {
            Doubles sums[wide / 2]{};
            for (int j = 0; j < W; ++j)
            {
                const Doubles xj = Doubles{} + w[j];
                const double* lagged = w + j + lag0;
                for (int k = 0; k < wide / 2; ++k)
                {
                    Doubles y;
                    std::memcpy (&y, lagged + 2 * k, sizeof (y));
                    const Doubles delta = xj - y;
                    sums[k] += delta * delta;
                }
            }
            for (int k = 0; k < wide / 2; ++k)
            {
                d[lag0 + 2 * k] = nd[lag0 + 2 * k] = (float)sums[k][0];
                d[lag0 + 2 * k + 1] = nd[lag0 + 2 * k + 1] = (float)sums[k][1];
            }
        }
    }
    for (int t = lag0; t < W; ++t)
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
