#include "dsp/dynamics_eq/LookAheadGain.h"

#include "core/SampleGuards.h"

#include <algorithm>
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

float LookAheadGain::process (float level, float threshold)
{
    float required = 1.0f;
    if (level > threshold)
    {
        required = threshold / level;
        if (required * level > threshold)
            required = std::nextafter (required, 0.0f);
    }

    // A monotone queue of the window's gains; indices wrap by comparison, not division.
    const int capacity = (int)queue.size();
    const auto wrap = [capacity] (int index) { return index >= capacity ? index - capacity : index; };
    while (size > 0 && queue[(size_t)wrap (front + size - 1)].gain >= required)
        --size;
    queue[(size_t)wrap (front + size)] = {required, counter};
    ++size;
    while (size > 0 && queue[(size_t)front].stamp <= counter - window)
    {
        front = wrap (front + 1);
        --size;
    }
    const float minimum = queue[(size_t)front].gain;
    ++counter;
    unitMinima = minimum == 1.0f ? std::min (unitMinima + 1, window) : 0;

    averageSum = averageSum - (double)averageRing[(size_t)averagePosition] + (double)minimum;
    averageRing[(size_t)averagePosition] = minimum;
    if (++averagePosition >= window)
    {
        averagePosition = 0;
        double exact = 0.0;
        for (float v : averageRing)
            exact += (double)v;
        averageSum = exact;
    }
    const float average = (float)(averageSum / (double)window);

    float gain = average;
    if (previousGain <= average)
    {
        const float u = std::min (previousGain + (1.0f - releaseCoef) * (average - previousGain), average);
        gain = u == previousGain ? average : u;
    }
    previousGain = gain;
    return gain;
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
        std::int32_t largest = largestMagnitudeBits (a, numSamples);
        if (b != nullptr)
            largest = std::max (largest, largestMagnitudeBits (b, numSamples));
        float peak;
        std::memcpy (&peak, &largest, sizeof peak);
        const bool quiet = largest < 0x7f800000 && !(peak > threshold);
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
    if (b != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            gains[i] = process (std::max (std::abs (a[i]), std::abs (b[i])), threshold);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            gains[i] = process (std::abs (a[i]), threshold);
    }
    return false;
}
} // namespace qs::dsp
