#pragma once

#include "dsp/core/Biquad.h"

namespace qs::dsp
{
// More Audio EQ Cookbook designs for a Biquad (double precision, stored as floats; the state stays).
void setHighPass (Biquad& section, double cutoffHz, double q, double sampleRate) noexcept;
// Band-pass with a peak gain of 1 (0 dB) at the centre.
void setBandPass (Biquad& section, double centreHz, double q, double sampleRate) noexcept;
// Takes another section's coefficients; the state stays.
void copyCoefficients (Biquad& section, const Biquad& from) noexcept;
} // namespace qs::dsp
