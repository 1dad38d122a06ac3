#pragma once

#include <cmath>

namespace qs::dsp
{
// The step of a one-pole smoother (y += (x - y) x step) with this time constant at this rate.
inline double onePoleCoefficient (double seconds, double rate) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * rate));
}

// The same smoother's decay per sample (y = (y - x) x decay + x).
inline double onePoleDecay (double seconds, double rate) noexcept
{
    return std::exp (-1.0 / (seconds * rate));
}
} // namespace qs::dsp
