/*
 * Solves the two-integrator loop in closed form, so no iteration is needed per sample. make
 * derives the gains, and process applies them to a state held apart from them.
 */
#pragma once

namespace qs::dsp
{
// Trapezoidal state-variable section for a warped corner g = tan (pi f / rate) and damping k.
struct StateVariableCoefficients
{
    float k = 1.4142135f, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;

    static StateVariableCoefficients make (double g, double damping) noexcept
    {
        // For g = 1 and damping 1.4142, a1 = 1 / 3.4142 = 0.2929, and a2 and a3 come out the same.
        const double a1 = 1.0 / (1.0 + g * (g + damping));
        const double a2 = g * a1;
        return {(float)damping, (float)a1, (float)a2, (float)(g * a2)};
    }
};

struct StateVariableOutputs
{
    float band, low, high;
};

struct StateVariableState
{
    float ic1 = 0.0f, ic2 = 0.0f;

    inline StateVariableOutputs process (const StateVariableCoefficients& c, float x) noexcept
    {
        const float t = x - ic2;
        const float band = c.a1 * ic1 + c.a2 * t;
        const float low = ic2 + c.a2 * ic1 + c.a3 * t;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return {band, low, x - c.k * band - low};
    }
    void reset() noexcept { ic1 = ic2 = 0.0f; }
};
} // namespace qs::dsp
