/*
 * Designs and runs the tone stages: the setters turn frequencies, q and gain into coefficients,
 * and processChunk() sends each sample through two high-pass sections, two low-pass sections and
 * the peak stage, in that order. Coefficients and filter memory are kept apart, so a new design
 * leaves the states standing and reset() leaves the design standing. prepare() has to come before
 * the setters, since each design depends on the sample rate stored there.
 */
#include "dsp/dynamics_eq/ToneFilterSections.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
void ToneFilterSections::Section::set (float cutoffHz, float resonance, double rate) noexcept
{
    cutoff = cutoffHz;
    // A cutoff at a quarter of the rate gives g = tan(pi / 4) = 1, and with resonance 1 also r2 =
    // 1 and h = 1 / 3. The tangent grows without bound towards half the rate, hence limitCutoff()
    // in the caller.
    g = (float)std::tan (3.141592653589793 * (double)cutoffHz / rate);
    r2 = (float)(1.0 / (double)resonance);
    h = (float)(1.0 / (1.0 + (double)(r2 * g) + (double)(g * g)));
}

void ToneFilterSections::Section::reset() noexcept
{
    s1.fill (0.0f);
    s2.fill (0.0f);
}

void ToneFilterSections::Section::flushTinyStates() noexcept
{
    // The negated test also catches NaN, which fails both comparisons, so a state that became NaN
    // restarts from zero.
    for (auto* states : {&s1, &s2})
        for (auto& v : *states)
            if (!(v < -1.0e-8f || v > 1.0e-8f))
                v = 0.0f;
}

void ToneFilterSections::prepare (double newSampleRate, int, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Coefficients made for the old rate would put the cutoffs elsewhere, so both setters must
    // design again even with unchanged inputs.
    highLowInputs.fill (unset);
    midPeakInputs.fill (unset);
    reset();
}

void ToneFilterSections::reset()
{
    for (auto* s : {&hp1, &hp2, &lp1, &lp2})
        s->reset();
    z1.fill (0.0f);
    z2.fill (0.0f);
}

float ToneFilterSections::limitCutoff (float hz) const
{
    return std::clamp (hz, 1.0f, (float)(0.49 * sampleRate));
}

void ToneFilterSections::setHighLow (float highPassHz, float lowPassHz, float q)
{
    const std::array<float, 3> inputs{highPassHz, lowPassHz, q};
    if (inputs == highLowInputs)
        return;
    highLowInputs = inputs;
    const float hp = limitCutoff (highPassHz);
    const float lp = limitCutoff (lowPassHz);
    const float r = std::max (q, 1.0e-3f);
    auto setPair = [this, r] (Section& first, Section& second, float cutoff)
    {
        first.set (cutoff, r, sampleRate);
        // Both sections share one design, so the tangent is computed once; the states of neither
        // are touched.
        second.g = first.g;
        second.r2 = first.r2;
        second.h = first.h;
        second.cutoff = first.cutoff;
    };
    setPair (hp1, hp2, hp);
    setPair (lp1, lp2, lp);
}

void ToneFilterSections::setMidPeak (float f, float q, float gainDb)
{
    const std::array<float, 3> inputs{f, q, gainDb};
    if (inputs == midPeakInputs)
        return;
    midPeakInputs = inputs;
    const float fs = (float)sampleRate;
    const float limited = f < 20.0f ? 20.0f : std::min (f, 0.98f * (float)(sampleRate * 0.5));
    // Dividing by 40 gives the square root of the linear gain, and the centre frequency gets a
    // squared: 12 dB gives a = 1.995 and a centre gain of 3.98. At 0 dB a is 1 and the band passes
    // its input unchanged.
    const float a = std::pow (10.0f, gainDb / 40.0f);
    const float w = limited * 6.2831855f / fs;
    const float alpha = std::sin (w) / (2.0f * std::max (q, 0.05f));
    const float d = 1.0f + alpha / a;
    peak.b0 = (1.0f + alpha * a) / d;
    peak.b1 = peak.a1 = -2.0f * std::cos (w) / d;
    peak.b2 = (1.0f - alpha * a) / d;
    peak.a2 = (1.0f - alpha / a) / d;
}

void ToneFilterSections::processChunk (float* const* channels, int numChannels, int n)
{
    numChannels = std::clamp (numChannels, 0, maxChannels);
    // All stages per sample, both channels side by side: the same arithmetic as running each
    // section over the chunk in turn, with two independent chains for the processor to overlap.
    auto stages = [this] (int ch, float x) noexcept
    {
        x = hp2.process (ch, hp1.process (ch, x, true), true);
        x = lp2.process (ch, lp1.process (ch, x, false), false);
        return peakSample (ch, x);
    };
    if (numChannels == 2)
    {
        float* l = channels[0];
        float* r = channels[1];
        for (int i = 0; i < n; ++i)
        {
            const float yl = stages (0, l[i]);
            const float yr = stages (1, r[i]);
            l[i] = yl;
            r[i] = yr;
        }
    }
    else if (numChannels == 1)
    {
        float* x = channels[0];
        for (int i = 0; i < n; ++i)
            x[i] = stages (0, x[i]);
    }

    for (auto* s : {&hp1, &hp2, &lp1, &lp2})
        s->flushTinyStates();
    for (int ch = 0; ch < numChannels; ++ch)
        for (auto* z : {&z1[(size_t)ch], &z2[(size_t)ch]})
            if (std::abs (*z) <= 1.0e-8f)
                *z = 0.0f;
}
} // namespace qs::dsp
