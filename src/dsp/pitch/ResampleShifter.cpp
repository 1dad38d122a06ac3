/*
 * Shifts pitch by reading a delay line at a changing delay. For each sample, process writes the
 * input, moves the head and reads it through readAt; when the head leaves its window, a second
 * head takes over in a fade during which both move at the same pace. delayA is the head in use or
 * being faded in, delayB the one being faded out, and crossfadePosition is -1 outside a fade.
 * process has no effect until prepare has run.
 */
#include "dsp/pitch/ResampleShifter.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
void ResampleShifter::prepare (double newSampleRate, int maxPeriodSamples)
{
    sampleRate = std::max (newSampleRate, 8000.0);
    maxPeriod = periodLimit = std::max (16, maxPeriodSamples);
    crossfadeLength = std::max (32, (int)std::nearbyint (sampleRate * 0.0027));
    std::uint64_t size = 1;
    while (size <= 4 * (std::uint64_t) (maxPeriod + crossfadeLength) + 63)
        size *= 2;
    mask = size - 1;
    inputLeft.assign ((size_t)size, 0.0f);
    inputRight.assign ((size_t)size, 0.0f);
    reset();
}

void ResampleShifter::reset() noexcept
{
    std::fill (inputLeft.begin(), inputLeft.end(), 0.0f);
    std::fill (inputRight.begin(), inputRight.end(), 0.0f);
    writeCount = 0;
    crossfadePosition = -1;
    delayA = delayB = periodLimit + crossfadeLength;
}

void ResampleShifter::setPeriodLimit (int samples) noexcept
{
    const int limit = samples < 16 ? 16 : std::min (maxPeriod, samples);
    if (limit == periodLimit)
        return;
    const double oldDelay = delayA;
    delayA += limit - periodLimit;
    periodLimit = limit;
    // With no fade running, the old head lives on as delayB and the jump is faded; a running fade
    // keeps its old head and its progress.
    if (crossfadePosition < 0)
    {
        delayB = oldDelay;
        crossfadePosition = 0;
    }
}

// Four-point cubic (Catmull-Rom) read. The newest sample is read at delay 0, so a whole-number
// delay D returns the input of exactly D samples ago.
float ResampleShifter::readAt (const std::vector<float>& ring, double delay) const noexcept
{
    // At least 3 samples of delay keep k + 2 at or before the newest sample.
    const double x = (double)(writeCount - 1) - std::max (delay, 3.0);
    const double floorX = std::floor (x);
    const auto k = (std::int64_t)floorX;
    const auto f = (float)(x - floorX);
    auto at = [&] (std::int64_t position) { return ring[(size_t)((std::uint64_t)position & mask)]; };
    const float y0 = at (k - 1), y1 = at (k), y2 = at (k + 1), y3 = at (k + 2);
    return ((((y1 - y2) * 1.5f + (y3 - y0) * 0.5f) * f + (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)) * f +
            (y2 - y0) * 0.5f) *
               f +
           y1;
}

void ResampleShifter::process (float* left, float* right, int numSamples, float snapPeriod,
                               float ratio) noexcept
{
    if (mask == 0)
        return;
    const double P = periodLimit, X = crossfadeLength;
    double snap = 0.0;
    if (snapPeriod > 0.0f)
        snap = snapPeriod < 16.0f ? 16.0 : std::min (P, (double)snapPeriod);
    const double step = 1.0 - (double)std::clamp (ratio, 0.25f, 2.0f);
    // At ratio 2 the delay shrinks by 1 per sample, so by X over a fade; starting near X + 4
    // leaves the old head just clear of the minimum in readAt.
    const double low = X + 4.0, high = 2.0 * P + X, home = P + X;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto position = (size_t)(writeCount & mask);
        inputLeft[position] = left[i];
        inputRight[position] = right[i];
        ++writeCount;
        delayA += step;

        if (crossfadePosition < 0)
        {
            if (delayA >= low && delayA <= high)
            {
                left[i] = readAt (inputLeft, delayA);
                right[i] = readAt (inputRight, delayA);
                continue;
            }
            double target = home;
            if (snap > 0.0)
            {
                // Jumping by whole periods lands on the same phase of the waveform. With home 530,
                // period 100 and a head at 133.5 the jump is 4 periods, to 533.5; a result outside
                // the window falls back to home.
                const double snapped = delayA + std::round ((home - delayA) / snap) * snap;
                if (snapped >= low && snapped <= high)
                    target = snapped;
            }
            delayB = delayA;
            delayA = target;
            crossfadePosition = 0;
        }

        const int m = crossfadePosition;
        const auto w = (float)(0.5 - 0.5 * std::cos (3.141592653589793 * m / X));
        left[i] = readAt (inputLeft, delayB) * (1.0f - w) + readAt (inputLeft, delayA) * w;
        right[i] = readAt (inputRight, delayB) * (1.0f - w) + readAt (inputRight, delayA) * w;
        crossfadePosition = m + 1 < crossfadeLength ? m + 1 : -1;
        delayB += step;
    }
}
} // namespace qs::dsp::pitchshift
