/*
 * Compares a block with itself at growing lags, walks the resulting curve for the peak of each
 * positive lobe, takes the first one close enough to the highest, and refines it between samples.
 * An early return leaves clarity at 0.
 */
#include "dsp/voice/MpmPitchDetector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qs::dsp
{
void MpmPitchDetector::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    nsdf.assign ((size_t)maxLags, 0.0f);
    clarity = 0.0f;
}

float MpmPitchDetector::detect (const float* x, int count) noexcept
{
    clarity = 0.0f;
    // Each lag sums the same W products, and the furthest index read is count - 2. A count of 640
    // gives K = 320 and W = 320.
    const int K = std::min ({count / 2, maxLags, (int)nsdf.size()});
    const int W = count - K;
    if (K <= 3)
        return 0.0f;

    for (int t = 0; t < K; ++t)
    {
        double acf = 0.0, m = 0.0;
        for (int j = 0; j < W; ++j)
        {
            acf += (double)x[j] * x[j + t];
            m += (double)x[j] * x[j] + (double)x[j + t] * x[j + t];
        }
        nsdf[(size_t)t] = m > 1e-12 ? (float)(2.0 * acf / m) : 0.0f;
    }

    // Skips the lobe around lag 0, where the signal matches itself trivially.
    int t = 1;
    while (t < K && nsdf[(size_t)t] > 0.0f)
        ++t;
    if (t >= K)
        return 0.0f;

    // The highest lag of every positive lobe, except a lobe that runs into the last lag.
    constexpr int maxPeaks = 64;
    std::array<int, maxPeaks> peaks{};
    int peakCount = 0;
    float highest = 0.0f;
    while (t < K && peakCount < maxPeaks)
    {
        while (t < K && nsdf[(size_t)t] <= 0.0f)
            ++t;
        if (t >= K)
            break;
        int best = t;
        while (t < K && nsdf[(size_t)t] > 0.0f)
        {
            if (nsdf[(size_t)t] > nsdf[(size_t)best])
                best = t;
            ++t;
        }
        // A peak at the last lag has no right neighbour for the parabola below.
        if (best == K - 1)
            continue;
        peaks[(size_t)peakCount++] = best;
        highest = std::max (highest, nsdf[(size_t)best]);
    }
    if (peakCount == 0 || highest <= 0.0f)
        return 0.0f;

    int chosen = peaks[0];
    for (int i = 0; i < peakCount; ++i)
        if (nsdf[(size_t)peaks[(size_t)i]] >= peakRatio * highest)
        {
            chosen = peaks[(size_t)i];
            break;
        }

    const float a = nsdf[(size_t)(chosen - 1)], b = nsdf[(size_t)chosen], c = nsdf[(size_t)(chosen + 1)];
    const float h = a - 2.0f * b + c;
    float lag = (float)chosen, value = b;
    if (std::abs (h) > 1e-9f)
    {
        // With a = 0.8, b = 0.9 and c = 0.6, h is -0.4, delta is -0.25 and the refined value is
        // 0.9125.
        const float delta = std::clamp ((a - c) * 0.5f / h, -0.5f, 0.5f);
        value = b - (a - c) * 0.25f * delta;
        lag = (float)chosen + delta;
    }
    if (lag < 2.0f)
        return 0.0f;
    clarity = std::clamp (value, 0.0f, 1.0f);
    return (float)(sampleRate / lag);
}
} // namespace qs::dsp
