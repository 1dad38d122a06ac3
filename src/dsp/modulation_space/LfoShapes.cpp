/*
 * Computes the LFO waveforms, the saw and crossfade weight of the barberpole paths, and the
 * feedback limiter. The functions keep no state: phases are wrapped to one cycle here, so callers
 * may pass values beyond it.
 */
#include "dsp/modulation_space/LfoShapes.h"

#include "core/SampleGuards.h"

#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float pi = 3.1415927f;
constexpr float halfPi = 1.5707964f;
constexpr float twoOverPi = 0.63661975f;

float sweepTriangle (float a) noexcept
{
    float t = std::fmod (a + pi, twoPi);
    if (t < 0.0f)
        t += twoPi;
    t -= pi;
    if (t >= -halfPi && t <= halfPi)
        return t * twoOverPi;
    if (t > halfPi)
        return (pi - t) * twoOverPi;
    return (-pi - t) * twoOverPi;
}
} // namespace

float lfoShape (int waveform, float phase, LfoVariant variant) noexcept
{
    const float f = phase - std::floor (phase);
    const float a = f * twoPi - pi;
    switch (waveform)
    {
    case 1:
        return variant == LfoVariant::tremolo ? std::asin (std::sin (a)) * twoOverPi : sweepTriangle (a);
    case 2:
    {
        const float s = std::sin (a);
        const bool high = variant == LfoVariant::tremolo ? s > 0.0f : s >= 0.0f;
        return high ? 1.0f : -1.0f;
    }
    case 3:
        return 1.0f - 2.0f * f;
    case 4:
        return 2.0f * f - 1.0f;
    default:
        return std::sin (a);
    }
}

float barberpoleSaw (float phase) noexcept
{
    const float f = phase - std::floor (phase);
    // Phase 0.25 becomes -pi/2, wraps to 1.5 pi and gives 0.5.
    float t = std::fmod (f * twoPi - pi, twoPi);
    if (t < 0.0f)
        t += twoPi;
    return t * 2.0f / twoPi - 1.0f;
}

float barberpoleWeight (float x) noexcept
{
    constexpr float edge = 0.18f;
    constexpr float upper = 0.82f;
    // Position 0.09 weighs 0.5, as does 0.91.
    if (x < edge)
        return x / edge;
    if (x > upper)
        return 1.0f - (x - upper) / edge;
    return 1.0f;
}

float softLimitAbove4 (float x) noexcept
{
    // Tested first, since infinity would otherwise come out as 8.
    if (isNonFinite (x))
        return 0.0f;
    const float magnitude = std::abs (x);
    if (magnitude <= 4.0f)
        return x;
    // The curve leaves 4 with slope 1, so there is no kink; 8 gives about 7.05.
    const float limited = 4.0f + 4.0f * std::tanh ((magnitude - 4.0f) * 0.25f);
    return x < 0.0f ? -limited : limited;
}
} // namespace qs::dsp
