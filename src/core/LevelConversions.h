#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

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
