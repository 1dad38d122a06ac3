#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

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

// lfoShape for the sweep effects, with the sine (the default) worked out inline.
inline float sweepShape (int waveform, float phase) noexcept
{
    if (waveform >= 1 && waveform <= 4)
        return lfoShape (waveform, phase);
    // The clocks' phases are already in [0, 1), where the floor changes nothing.
    const float f = phase >= 0.0f && phase < 1.0f ? phase : phase - std::floor (phase);
    return std::sin (f * 6.2831855f - 3.1415927f);
}

// Rising sawtooth in [-1, 1): 0 at phase 0, +1 just before phase 0.5, -1 at 0.5.
float barberpoleSaw (float phase) noexcept;

// Crossfade weight of one barberpole path at a sweep position in [0, 1]: ramps over the outer
// 18 % at each end, 1 in between.
float barberpoleWeight (float position) noexcept;

// Feedback limiter: unchanged up to magnitude 4, then 4 + 4 tanh((|x| - 4) / 4), so never beyond 8;
// infinite or NaN gives 0.
float softLimitAbove4 (float x) noexcept;

// softLimitAbove4 with its common case, a magnitude up to 4, inline.
inline float softLimitAbove4Inline (float x) noexcept
{
    return (x >= -4.0f && x <= 4.0f) ? x : softLimitAbove4 (x);
}

// The two barberpole paths of one channel: saws a quarter cycle apart (negated by `sign` -1 for
// "Barberpole Down"), each path weighted by the position of its saw so that it fades out around
// its jump. path (k, sweep) runs path k at a sweep value in [-1, 1].
template <typename Path> float barberpoleCrossfade (float phase, float sign, Path&& path)
{
    float sum = 0.0f, weights = 0.0f;
    for (int k = 0; k < 2; ++k)
    {
        const float saw = barberpoleSaw (phase + 0.25f * (float)k);
        const float w = barberpoleWeight ((saw + 1.0f) * 0.5f);
        sum += w * path (k, sign * saw);
        weights += w;
    }
    return sum / std::max (weights, 0.001f);
}

// One sample of the wet signal of a sweep effect (phaser, flanger): mode 0 runs path 0 of each
// channel on the waveform, the barberpole modes (1 up, any other down) crossfade two paths per
// channel; with linked rates the right channel follows the left LFO. path (k, sweep, x) runs path
// k (0 and 1 left, 2 and 3 right) on the input x; without a right channel the right result is 0.
template <typename Path>
std::pair<float, float> sweepWet (int mode, int waveform, float leftPhase, float rightPhase, bool linked,
                                  bool stereo, float xL, float xR, Path&& path)
{
    if (mode == 0)
    {
        const float vL = sweepShape (waveform, leftPhase);
        const float wetL = path (0, vL, xL);
        if (!stereo)
            return {wetL, 0.0f};
        return {wetL, path (2, linked ? vL : sweepShape (waveform, rightPhase), xR)};
    }
    const float sign = mode == 2 ? -1.0f : 1.0f;
    const float wetL =
        barberpoleCrossfade (leftPhase, sign, [&] (int k, float sweep) { return path (k, sweep, xL); });
    if (!stereo)
        return {wetL, 0.0f};
    return {wetL, barberpoleCrossfade (linked ? leftPhase : rightPhase, sign,
                                       [&] (int k, float sweep) { return path (2 + k, sweep, xR); })};
}

// What a feedback loop writes back: tiny values become 0 so that a dying loop never reaches
// subnormal numbers.
inline float flushTiny (float x) noexcept
{
    return (x < -1.0e-15f || x > 1.0e-15f) ? x : 0.0f;
}
} // namespace qs::dsp
