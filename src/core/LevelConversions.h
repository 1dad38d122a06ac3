#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "core/SampleGuards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qs::dsp
{
// 10^(dB/20); exactly 0 at or below -100 dB.
inline float decibelsToGain (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

// 20 log10 of a linear level, no lower than -100 dB (also for 0 and below).
inline float gainToDecibels (float level) noexcept
{
    return level > 0.0f ? std::max (20.0f * std::log10 (level), -100.0f) : -100.0f;
}

// The largest magnitude of the first c channels' first n samples.
inline float peakOf (const juce::AudioBuffer<float>& buffer, int c, int n) noexcept
{
    // All finite, the common case: the vectorised scan gives the same largest magnitude.
    std::int32_t largest = 0;
    for (int ch = 0; ch < c; ++ch)
        largest = std::max (largest, largestMagnitudeBits (buffer.getReadPointer (ch), n));
    if (largest < 0x7f800000)
    {
        float peak;
        std::memcpy (&peak, &largest, sizeof peak);
        return peak;
    }
    // NaN samples are passed over, as std::max does.
    float p = 0.0f;
    for (int ch = 0; ch < c; ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            p = std::max (p, std::abs (data[i]));
    }
    return p;
}
} // namespace qs::dsp
