#include "dsp/dynamics_eq/ToneFilterSections.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
void ToneFilterSections::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) std::max (1, maximumBlockSize),
                                        (juce::uint32) std::clamp (numChannels, 1, maxChannels) };
    using Type = juce::dsp::StateVariableTPTFilterType;
    for (auto* s : { &hp1, &hp2, &lp1, &lp2 })
        s->prepare (spec);
    hp1.setType (Type::highpass);
    hp2.setType (Type::highpass);
    lp1.setType (Type::lowpass);
    lp2.setType (Type::lowpass);
    reset();
}

void ToneFilterSections::reset()
{
    for (auto* s : { &hp1, &hp2, &lp1, &lp2 })
        s->reset();
    z1.fill (0.0f);
    z2.fill (0.0f);
}

float ToneFilterSections::limitCutoff (float hz) const
{
    return std::clamp (hz, 1.0f, (float) (0.49 * sampleRate));
}

void ToneFilterSections::setHighLow (float highPassHz, float lowPassHz, float q)
{
    const float hp = limitCutoff (highPassHz);
    const float lp = limitCutoff (lowPassHz);
    const float r = std::max (q, 1.0e-3f);
    for (auto* s : { &hp1, &hp2 })
    {
        s->setCutoffFrequency (hp);
        s->setResonance (r);
    }
    for (auto* s : { &lp1, &lp2 })
    {
        s->setCutoffFrequency (lp);
        s->setResonance (r);
    }
}

void ToneFilterSections::setMidPeak (float f, float q, float gainDb)
{
    const float fs = (float) sampleRate;
    const float limited = f < 20.0f ? 20.0f : std::min (f, 0.98f * (float) (sampleRate * 0.5));
    const float a = std::pow (10.0f, gainDb / 40.0f);
    const float w = limited * 6.2831855f / fs;
    const float alpha = std::sin (w) / (2.0f * std::max (q, 0.05f));
    const float d = 1.0f + alpha / a;
    peak.b0 = (1.0f + alpha * a) / d;
    peak.b1 = peak.a1 = -2.0f * std::cos (w) / d;
    peak.b2 = (1.0f - alpha * a) / d;
    peak.a2 = (1.0f - alpha / a) / d;
}

inline float ToneFilterSections::peakSample (int ch, float x)
{
    const float y = peak.b0 * x + z1[(size_t) ch];
    z1[(size_t) ch] = peak.b1 * x - peak.a1 * y + z2[(size_t) ch];
    z2[(size_t) ch] = peak.b2 * x - peak.a2 * y;
    return y;
}

void ToneFilterSections::processChunk (float* const* channels, int numChannels, int n)
{
    numChannels = std::clamp (numChannels, 0, maxChannels);
    for (auto* s : { &hp1, &hp2, &lp1, &lp2 })
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = channels[ch];
            for (int i = 0; i < n; ++i)
                x[i] = s->processSample (ch, x[i]);
        }
        s->snapToZero();
    }
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* x = channels[ch];
        for (int i = 0; i < n; ++i)
            x[i] = peakSample (ch, x[i]);
        for (auto* z : { &z1[(size_t) ch], &z2[(size_t) ch] })
            if (std::abs (*z) <= 1.0e-8f)
                *z = 0.0f;
    }
}

float ToneFilterSections::processSample (float x)
{
    x = hp2.processSample (0, hp1.processSample (0, x));
    x = lp2.processSample (0, lp1.processSample (0, x));
    return peakSample (0, x);
}
} // namespace qs::dsp
