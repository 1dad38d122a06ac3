#include "dsp/dynamics_eq/LookAheadGain.h"

#include "core/SampleGuards.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qs::dsp
{
void LookAheadGain::prepare (int windowLength)
{
    window = std::max (1, windowLength);
    runMinima.assign ((size_t)window + 1, 1.0f);
    averageRing.assign ((size_t)window, 1.0f);
    reset();
}

void LookAheadGain::reset()
{
    // Gains are at most 1, so a history of ones is the same as none.
    std::fill (runMinima.begin(), runMinima.end(), 1.0f);
    runPrefixMinimum = 1.0f;
    std::fill (averageRing.begin(), averageRing.end(), 1.0f);
    phase = 0;
    averageSum = (double)window;
    previousGain = 1.0f;
    unitMinima = window;
}

float LookAheadGain::releaseCoefficient (float releaseMs, double sampleRate)
{
    return (float)std::exp (-1.0 / std::max ((double)releaseMs * sampleRate / 1000.0, 1.0));
}

namespace
{
// The largest gain that keeps level * gain within the threshold (1 when the level already is).
// Branch-free so that a block of them vectorises.
inline float requiredGain (float level, float threshold) noexcept
{
    const float ratio = threshold / level;
    // One step towards 0 when rounding made the product exceed the threshold (ratio > 0 here).
    const auto bits = std::bit_cast<std::uint32_t> (ratio) - (std::uint32_t) (ratio * level > threshold);
    // Selected by mask: a conditional would keep the loop from vectorising.
    const auto over = 0u - (std::uint32_t) (level > threshold);
    return std::bit_cast<float> ((bits & over) | (std::bit_cast<std::uint32_t> (1.0f) & ~over));
}
} // namespace

float LookAheadGain::process (float level, float threshold)
{
    float gain = requiredGain (level, threshold);
    steps (&gain, 1);
    return gain;
}

void LookAheadGain::steps (float* gains, int numSamples) noexcept
{
    // The state lives in locals for the loop (the gains could otherwise alias it).
    float* const run = runMinima.data();
    float* const ring = averageRing.data();
    const int w = window;
    const float attack = 1.0f - releaseCoef;
    int at = phase, units = unitMinima;
    float prefix = runPrefixMinimum;
    double sum = averageSum;
    float previous = previousGain;

    for (int i = 0; i < numSamples; ++i)
    {
        const float required = gains[i];
        prefix = std::min (prefix, required);
        const float minimum = std::min (prefix, run[at + 1]);
        run[at] = required;
        units = minimum == 1.0f ? std::min (units + 1, w) : 0;

        sum = sum - (double)ring[at] + (double)minimum;
        ring[at] = minimum;
        if (++at == w)
        {
            // The end of a run: its gains become the minima from each phase to its end, and the
            // average is summed afresh.
            for (int j = w - 2; j >= 0; --j)
                run[j] = std::min (run[j], run[j + 1]);
            prefix = 1.0f;
            at = 0;
            double exact = 0.0;
            for (int k = 0; k < w; ++k)
                exact += (double)ring[k];
            sum = exact;
        }
        const float average = (float)(sum / (double)w);

        float gain = average;
        if (previous <= average)
        {
            const float u = std::min (previous + attack * (average - previous), average);
            gain = u == previous ? average : u;
        }
        previous = gain;
        gains[i] = gain;
    }

    phase = at;
    runPrefixMinimum = prefix;
    unitMinima = units;
    averageSum = sum;
    previousGain = previous;
}

bool LookAheadGain::atRest() const noexcept
{
    // W window minima of 1 in a row: the last W gains and minima are all 1, and so is every entry
    // of the run array.
    return unitMinima >= window && averageSum == (double)window && previousGain == 1.0f;
}

bool LookAheadGain::process (const float* a, const float* b, float threshold, float* gains, int numSamples)
{
    if (numSamples > 0 && atRest())
    {
        // Every required gain of the block is 1 when no level exceeds the threshold. Blocks with
        // a non-finite level take the per-sample path.
        const float peak = largestMagnitude (a, b, numSamples);
        const bool quiet = !isNonFinite (peak) && !(peak > threshold);
        if (quiet)
        {
            // The state the samples would have left one by one: the arrays of ones stay as they
            // are, the phase moves on, the ring's sum of ones stays exact.
            phase = (int)((phase + (std::int64_t)numSamples) % window);
            std::fill (gains, gains + numSamples, 1.0f);
            return true;
        }
    }
    // The required gains first (vectorised), then the queue, average and release in place. gains
    // is a or lies apart from both inputs, so no iteration depends on another.
    if (b != nullptr)
    {
#pragma GCC ivdep
        for (int i = 0; i < numSamples; ++i)
            gains[i] = requiredGain (std::max (std::abs (a[i]), std::abs (b[i])), threshold);
    }
    else
    {
#pragma GCC ivdep
        for (int i = 0; i < numSamples; ++i)
            gains[i] = requiredGain (std::abs (a[i]), threshold);
    }
    steps (gains, numSamples);
    return false;
}
} // namespace qs::dsp
