#pragma once

namespace qs::dsp
{
// Coefficients of one second-order section, normalised by a0.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    // Audio EQ Cookbook designs, computed in double; the frequency is used as given.
    static BiquadCoefficients lowPass (double frequency, double sampleRate, double q) noexcept;
    static BiquadCoefficients highPass (double frequency, double sampleRate, double q) noexcept;
    // Band-pass with a peak gain of 1 (0 dB) at the centre.
    static BiquadCoefficients bandPass (double frequency, double sampleRate, double q) noexcept;
};

// State of one section in transposed direct form II; coefficient changes leave it alone.
struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;

    inline float process (const BiquadCoefficients& c, float x) noexcept
    {
        const float y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }
    void reset() noexcept { s1 = s2 = 0.0f; }
};

// A section with its own coefficients.
struct Biquad
{
    BiquadCoefficients coefficients;
    BiquadState state;

    inline float process (float x) noexcept { return state.process (coefficients, x); }
    void reset() noexcept { state.reset(); }
};
} // namespace qs::dsp
