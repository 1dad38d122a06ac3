#pragma once

namespace qs::dsp
{
// The LFO waveforms of the tremolo, phaser and flanger: 0 Sine, 1 Triangle, 2 Square, 3 Saw,
// 4 Ramp (any other index: Sine), in [-1, 1]. At phase 0 the sine and the triangle are 0 and
// falling, the saw is +1 and the ramp -1. The tremolo's variant computes the triangle through
// asin and counts a zero sine as the square's low half.
enum class LfoVariant
{
    tremolo,
    sweep // phaser and flanger
};

float lfoShape (int waveform, float phase, LfoVariant variant = LfoVariant::sweep) noexcept;

// Rising sawtooth in [-1, 1): 0 at phase 0, +1 just before phase 0.5, -1 at 0.5.
float barberpoleSaw (float phase) noexcept;

// Crossfade weight of one barberpole path at a sweep position in [0, 1]: ramps over the outer
// 18 % at each end, 1 in between.
float barberpoleWeight (float position) noexcept;

// Feedback limiter: unchanged up to magnitude 4, then 4 + 4 tanh((|x| - 4) / 4), so never beyond 8;
// infinite or NaN gives 0.
float softLimitAbove4 (float x) noexcept;

// What a feedback loop writes back: tiny values become 0 so that a dying loop never reaches
// subnormal numbers.
inline float flushTiny (float x) noexcept
{
    return (x < -1.0e-15f || x > 1.0e-15f) ? x : 0.0f;
}
} // namespace qs::dsp
