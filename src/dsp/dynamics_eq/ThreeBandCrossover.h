#pragma once

#include <array>

namespace qs::dsp
{
// Fourth-order Linkwitz-Riley split of up to two channels into low, mid and high bands whose sum
// has a flat magnitude (the low band passes an all-pass at the upper split to stay in phase). Each
// filter computes as the framework's Linkwitz-Riley filter does, inline.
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
    struct Coefficients
    {
        float g = 0.0f, r2 = 0.0f, h = 0.0f;
    };
    // One two-pole state-variable section; a Linkwitz-Riley filter is two of them.
    struct Section
    {
        float s1 = 0.0f, s2 = 0.0f;
        float yH = 0.0f, yB = 0.0f, yL = 0.0f;

        void process (const Coefficients& c, float x) noexcept
        {
            yH = (x - (c.r2 + c.g) * s1 - s2) * c.h;
            yB = c.g * yH + s1;
            s1 = c.g * yH + yB;
            yL = c.g * yB + s2;
            s2 = c.g * yB + yL;
        }
    };
    // The low- and high-pass at one split see the same input, so their first sections are one.
    struct Channel
    {
        Section first1, low1, high1; // at the lower split
        Section first2, low2, high2; // at the upper split (low2 and high2 after first2)
        Section allPass;             // the low band's all-pass at the upper split
    };

    static Coefficients coefficientsFor (float cutoffHz, double sampleRate) noexcept;

    std::array<Channel, maxChannels> channels;
    Coefficients lower, upper;
    double sampleRate = 44100.0;
    double maxFraction = 0.49;
    float lowMid = 200.0f, midHigh = 3000.0f;
};
} // namespace qs::dsp
