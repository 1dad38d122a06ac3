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
    queue.assign ((size_t)window + 1, Entry{});
    averageRing.assign ((size_t)window, 1.0f);
    reset();
}

void LookAheadGain::reset()
{
    std::fill (queue.begin(), queue.end(), Entry{});
    std::fill (averageRing.begin(), averageRing.end(), 1.0f);
    front = size = 0;
    counter = 0;
    averagePosition = 0;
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
    Entry* const q = queue.data();
    float* const ring = averageRing.data();
    const int capacity = (int)queue.size();
    const int w = window;
    const float attack = 1.0f - releaseCoef;
    int head = front, count = size, position = averagePosition, units = unitMinima;
    std::int64_t now = counter;
    double sum = averageSum;
    float previous = previousGain;
    // Indices wrap by comparison, not division.
    const auto wrap = [capacity] (int index) { return index >= capacity ? index - capacity : index; };

    for (int i = 0; i < numSamples; ++i)
    {
        const float required = gains[i];
        // A monotone queue of the window's gains.
        while (count > 0 && q[wrap (head + count - 1)].gain >= required)
            --count;
        q[wrap (head + count)] = {required, now};
        ++count;
        while (count > 0 && q[head].stamp <= now - w)
        {
            head = wrap (head + 1);
            --count;
        }
        const float minimum = q[head].gain;
        ++now;
        units = minimum == 1.0f ? std::min (units + 1, w) : 0;

        sum = sum - (double)ring[position] + (double)minimum;
        ring[position] = minimum;
        if (++position >= w)
        {
            position = 0;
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

    front = head;
    size = count;
    averagePosition = position;
    unitMinima = units;
    counter = now;
    averageSum = sum;
    previousGain = previous;
}

bool LookAheadGain::atRest() const noexcept
{
    return unitMinima >= window && averageSum == (double)window && previousGain == 1.0f && size == 1 &&
           queue[(size_t)front].gain == 1.0f;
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
            // The state the samples would have left one by one: the queue holds the newest 1, the
            // ring's position moves on, its sum of ones stays exact.
            counter += numSamples;
            queue[(size_t)front] = {1.0f, counter - 1};
            averagePosition = (int)((averagePosition + (std::int64_t)numSamples) % window);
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
