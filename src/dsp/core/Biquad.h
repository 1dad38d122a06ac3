#pragma once

#include <cmath>

namespace qs::dsp
{
// One biquad section in transposed direct form II; coefficients designed in double precision
// after the Audio EQ Cookbook, stored as floats. New coefficients leave the state untouched.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    void setLowPass (double cutoffHz, double q, double sampleRate) noexcept;
    void reset() noexcept { s1 = s2 = 0.0f; }
    // Zeroes a state that has decayed far below audibility, before it turns subnormal.
    void dropTinyState() noexcept
    {
        if (std::abs (s1) < 1.0e-15f && std::abs (s2) < 1.0e-15f)
            s1 = s2 = 0.0f;
    }

    inline float process (float x) noexcept
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace qs::dsp
