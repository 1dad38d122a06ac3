/*
 * Designs a low-pass with every coefficient divided by a0, which is why process has no such
 * factor.
 */
#include "dsp/core/Biquad.h"

#include <cmath>

namespace qs::dsp
{
// Neither q nor sampleRate may be zero. A cutoff at a quarter of the sample rate with q 0.5 gives
// b 0.25, 0.5, 0.25, which sums to unity gain at 0 Hz.
void Biquad::setLowPass (double cutoffHz, double q, double sampleRate) noexcept
{
    const double w = 2.0 * 3.141592653589793 * cutoffHz / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0 = (float)((1.0 - cosW) / 2.0 / a0);
    b1 = (float)((1.0 - cosW) / a0);
    b2 = b0;
    a1 = (float)(-2.0 * cosW / a0);
    a2 = (float)((1.0 - alpha) / a0);
}

} // namespace qs::dsp
