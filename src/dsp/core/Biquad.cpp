#include "dsp/core/Biquad.h"

#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double twoPi = 6.283185307179586;

BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return {(float)(b0 / a0), (float)(b1 / a0), (float)(b2 / a0), (float)(a1 / a0), (float)(a2 / a0)};
}
} // namespace

BiquadCoefficients BiquadCoefficients::lowPass (double frequency, double sampleRate, double q) noexcept
{
    const double w = twoPi * frequency / sampleRate;
    const double cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return normalised ((1.0 - cw) * 0.5, 1.0 - cw, (1.0 - cw) * 0.5, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

BiquadCoefficients BiquadCoefficients::highPass (double frequency, double sampleRate, double q) noexcept
{
    const double w = twoPi * frequency / sampleRate;
    const double cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return normalised ((1.0 + cw) * 0.5, -(1.0 + cw), (1.0 + cw) * 0.5, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

BiquadCoefficients BiquadCoefficients::bandPass (double frequency, double sampleRate, double q) noexcept
{
    const double w = twoPi * frequency / sampleRate;
    const double cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}
} // namespace qs::dsp
