/*
 * Generates the carrier one sample at a time from phase-accumulating oscillators, which run at the
 * tracked pitch, at one note or at up to four chord notes. The caller draws a noise sample first
 * and passes it in, so the same noise can be used elsewhere. Voicing then crossfades the tone
 * towards that noise, except with the noise source, which returns it directly. Phases, glide and
 * blend carry over between calls, so prepare must come first to set the rate-dependent steps.
 */
#include "dsp/voice/VocoderCarrier.h"

#include "dsp/core/OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
// Polynomial band-limited step correction around a phase wrap.
inline double blep (double t, double dt) noexcept
{
    // Just after a wrap the correction rises from -1 to 0, and just before one it climbs from 0 to
    // 1. A saw at phase 0 is therefore -1 - (-1) = 0, and it also nears 0 from the other side, so
    // the jump disappears.
    if (t < dt)
    {
        const double u = t / dt;
        return 2.0 * u - u * u - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double u = (t - 1.0) / dt;
        return u * u + 2.0 * u + 1.0;
    }
    return 0.0;
}

inline double saw (double& phase, double dt) noexcept
{
    const double value = 2.0 * phase - 1.0 - blep (phase, dt);
    phase += dt;
    if (phase >= 1.0)
        phase -= 1.0;
    return value;
}
} // namespace

float VocoderCarrier::Oscillator::next (double frequency, double detune, double sampleRate) noexcept
{
    const double d = frequency / sampleRate;
    // A step below 0.5 keeps the two correction zones apart and lets a single subtraction wrap the
    // phase.
    const auto clip = [] (double v) { return std::clamp (v, 1.0e-7, 0.45); };
    const double saws =
        saw (lowSaw, clip (d / detune)) + saw (centreSaw, clip (d)) + saw (highSaw, clip (d * detune));

    const double dt = clip (0.5 * d);
    // The square also jumps at half phase; q is the phase measured from that falling edge, whose
    // correction has the opposite sign.
    double q = subSquare + 0.5;
    if (q >= 1.0)
        q -= 1.0;
    const double square = (subSquare < 0.5 ? 1.0 : -1.0) + blep (subSquare, dt) - blep (q, dt);
    subSquare += dt;
    if (subSquare >= 1.0)
        subSquare -= 1.0;
    return (float)(0.5 * square + saws / 3.0);
}

void VocoderCarrier::prepare (double sampleRate) noexcept
{
    rate = std::max (sampleRate, 8000.0);
    // A full crossfade takes 10 ms, which is 480 samples at 48 kHz.
    blendStep = (float)(1.0 / (0.01 * rate));
    glideCoefficient = onePoleCoefficient (0.02, rate);
    reset();
}

void VocoderCarrier::reset() noexcept
{
    oscillators.fill (Oscillator{});
    // The seed must not be zero, as the shifts and XORs in nextNoise would then return zero
    // forever.
    noiseState = 0x9E3779B9u;
    blend = 0.0f;
    pitchKnown = voicedOrRecent = false;
    glidePosition = glideTarget = 0.0;
}

float VocoderCarrier::nextNoise() noexcept
{
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    return (float)((double)(std::int32_t)noiseState * (1.0 / 2147483648.0));
}

float VocoderCarrier::next (float noiseSample) noexcept
{
    float o = 0.0f;
    switch (source)
    {
    case voice:
    {
        double f = noteFrequency;
        if (pitchKnown)
        {
            // Gliding in log2 moves equal musical intervals at equal speed, whatever the register.
            glidePosition += (glideTarget - glidePosition) * glideCoefficient;
            f = std::exp2 (glidePosition);
        }
        o = oscillators[0].next (f, detuneRatio, rate);
        break;
    }
    case note:
        o = oscillators[0].next (noteFrequency, detuneRatio, rate);
        break;
    case chord:
    {
        const int count = std::clamp (chordCount, 1, 4);
        for (int j = 0; j < count; ++j)
            o += oscillators[(size_t)j].next (chordFrequencies[(size_t)j], detuneRatio, rate);
        // One over the square root of the note count, which keeps the power of a chord about equal
        // for three and four notes.
        o *= count == 4 ? 0.5f : 0.57735f;
        break;
    }
    default:
        return noiseSample;
    }

    const float target = voicedOrRecent ? 0.0f : unvoicedAmount;
    blend += std::clamp (target - blend, -blendStep, blendStep);
    return o + (noiseSample - o) * blend;
}
} // namespace qs::dsp
