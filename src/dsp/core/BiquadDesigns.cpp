/*
 * Computes high-pass and band-pass coefficients for a Biquad and copies coefficients between
 * sections, without touching the filter state.
 */
#include "dsp/core/BiquadDesigns.h"

#include <cmath>

namespace qs::dsp
{
// The b values sum to zero, which blocks 0 Hz: a quarter of the sample rate with q 0.5 gives 0.25,
// -0.5, 0.25.
void setHighPass (Biquad& section, double cutoffHz, double q, double sampleRate) noexcept
{
    const double w = 2.0 * 3.141592653589793 * cutoffHz / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    section.b0 = (float)((1.0 + cosW) / 2.0 / a0);
    section.b1 = (float)(-(1.0 + cosW) / a0);
    section.b2 = section.b0;
    section.a1 = (float)(-2.0 * cosW / a0);
    section.a2 = (float)((1.0 - alpha) / a0);
}

// Scaling by alpha keeps the gain at the centre at 1 for any q, so q changes only the width.
void setBandPass (Biquad& section, double centreHz, double q, double sampleRate) noexcept
{
    const double w = 2.0 * 3.141592653589793 * centreHz / sampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    section.b0 = (float)(alpha / a0);
    section.b1 = 0.0f;
    section.b2 = (float)(-alpha / a0);
    section.a1 = (float)(-2.0 * std::cos (w) / a0);
    section.a2 = (float)((1.0 - alpha) / a0);
}

// Assigning the whole struct would also overwrite s1 and s2 and so break the signal running
// through the section.
void copyCoefficients (Biquad& section, const Biquad& from) noexcept
{
    section.b0 = from.b0;
    section.b1 = from.b1;
    section.b2 = from.b2;
    section.a1 = from.a1;
    section.a2 = from.a2;
}
} // namespace qs::dsp
