#pragma once

#include "dsp/core/Biquad.h"

#include <juce_dsp/juce_dsp.h>

namespace qs::dsp
{
// The output stage's 20 Hz high-pass with a 10 ms crossfade between dry and filtered, and the
// output's guard against infinite and NaN samples.
class OutputHighPass
{
public:
    // Message thread or while audio is stopped: coefficients for the rate, the ramp length
    // floor (rate x 0.01), the mix jumps to on/off, filter memory cleared.
    void prepare (double sampleRate, bool on);

    // Audio thread, every sub-block; a new target starts a linear ramp.
    void setEnabled (bool on) noexcept { mix.setTargetValue (on ? 1.0f : 0.0f); }

    // At most two channels are processed.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    void resetFilters() noexcept;

    float getMix() const noexcept { return mix.getCurrentValue(); }

private:
    qs::dsp::Biquad filters[2];
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mix;
};
} // namespace qs::dsp
