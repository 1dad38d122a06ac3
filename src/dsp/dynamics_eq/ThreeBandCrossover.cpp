#include "dsp/dynamics_eq/ThreeBandCrossover.h"

#include <algorithm>

namespace qs::dsp
{
ThreeBandCrossover::ThreeBandCrossover (double maxSplitFraction) : maxFraction (maxSplitFraction)
{
    using Type = juce::dsp::LinkwitzRileyFilterType;
    for (auto& c : channels)
    {
        c.lp1.setType (Type::lowpass);
        c.hp1.setType (Type::highpass);
        c.lp2.setType (Type::lowpass);
        c.hp2.setType (Type::highpass);
        c.ap2.setType (Type::allpass);
    }
}

void ThreeBandCrossover::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32)std::max (1, maximumBlockSize), 1};
    for (auto& c : channels)
        for (auto* f : {&c.lp1, &c.hp1, &c.lp2, &c.hp2, &c.ap2})
            f->prepare (spec);
    setSplits (lowMid, midHigh);
}

void ThreeBandCrossover::reset()
{
    for (auto& c : channels)
        for (auto* f : {&c.lp1, &c.hp1, &c.lp2, &c.hp2, &c.ap2})
            f->reset();
}

void ThreeBandCrossover::setSplits (float lowMidHz, float midHighHz)
{
    const float top = (float)(maxFraction * sampleRate);
    lowMid = std::clamp (lowMidHz, 1.0f, top);
    midHigh = std::clamp (midHighHz, 1.0f, top);
    for (auto& c : channels)
    {
        c.lp1.setCutoffFrequency (lowMid);
        c.hp1.setCutoffFrequency (lowMid);
        c.lp2.setCutoffFrequency (midHigh);
        c.hp2.setCutoffFrequency (midHigh);
        c.ap2.setCutoffFrequency (midHigh);
    }
}

void ThreeBandCrossover::split (int channel, const float* input, float* low, float* mid, float* high,
                                int numSamples)
{
    auto& c = channels[(size_t)std::clamp (channel, 0, maxChannels - 1)];
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];
        low[i] = c.ap2.processSample (0, c.lp1.processSample (0, x));
        const float upper = c.hp1.processSample (0, x);
        mid[i] = c.lp2.processSample (0, upper);
        high[i] = c.hp2.processSample (0, upper);
    }
    for (auto* f : {&c.lp1, &c.hp1, &c.lp2, &c.hp2, &c.ap2})
        f->snapToZero();
}
} // namespace qs::dsp
