#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace qs::dsp
{
// Fourth-order Linkwitz-Riley split of up to two channels into low, mid and high bands whose sum
// has a flat magnitude (the low band passes an all-pass at the upper split to stay in phase).
class ThreeBandCrossover
{
public:
    static constexpr int maxChannels = 2;

    // Splits are limited to maxSplitFraction of the sample rate.
    explicit ThreeBandCrossover (double maxSplitFraction = 0.49);

    void prepare (double sampleRate, int maximumBlockSize);
    void reset();
    // Audio thread (or while not processing).
    void setSplits (float lowMidHz, float midHighHz);

    void split (int channel, const float* input, float* low, float* mid, float* high, int numSamples);

    float getLowMidSplit() const { return lowMid; }
    float getMidHighSplit() const { return midHigh; }

private:
    using Filter = juce::dsp::LinkwitzRileyFilter<float>;
    struct Channel
    {
        Filter lp1, hp1, lp2, hp2, ap2;
    };

    std::array<Channel, maxChannels> channels;
    double sampleRate = 44100.0;
    double maxFraction = 0.49;
    float lowMid = 200.0f, midHigh = 3000.0f;
};
} // namespace qs::dsp
