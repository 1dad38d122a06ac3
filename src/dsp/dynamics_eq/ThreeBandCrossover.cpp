/*
 * Splits a signal into three bands with two crossovers in a row: the first separates the low band,
 * the second divides the rest into mid and high. Each channel has its own filter sections, while
 * both share the two coefficient sets made by setSplits.
 */
#include "dsp/dynamics_eq/ThreeBandCrossover.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
ThreeBandCrossover::ThreeBandCrossover (double maxSplitFraction) : maxFraction (maxSplitFraction)
{
    setSplits (lowMid, midHigh);
}

ThreeBandCrossover::Coefficients ThreeBandCrossover::coefficientsFor (float cutoffHz, double rate) noexcept
{
    Coefficients c;
    // The tangent makes up for the frequency warping of the digital filter. With a cutoff of a
    // quarter of the rate it is 1, and h becomes 1 / (2 + 1.4142), about 0.293.
    c.g = (float)std::tan (juce::MathConstants<double>::pi * cutoffHz / rate);
    c.r2 = (float)std::sqrt (2.0);
    c.h = (float)(1.0 / (1.0 + c.r2 * c.g + c.g * c.g));
    return c;
}

void ThreeBandCrossover::prepare (double newSampleRate, int)
{
    // The rate must be stored before setSplits, which uses it for both the upper limit and the
    // coefficients.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    setSplits (lowMid, midHigh);
    reset();
}

void ThreeBandCrossover::reset()
{
    channels.fill ({});
}

void ThreeBandCrossover::setSplits (float lowMidHz, float midHighHz)
{
    // The clamps need top to be at least 1. Keeping the two splits in ascending order is left to
    // the caller, and the filter states carry on through a change.
    const float top = (float)(maxFraction * sampleRate);
    lowMid = std::clamp (lowMidHz, 1.0f, top);
    midHigh = std::clamp (midHighHz, 1.0f, top);
    lower = coefficientsFor (lowMid, sampleRate);
    upper = coefficientsFor (midHigh, sampleRate);
}

void ThreeBandCrossover::split (int channel, const float* input, float* low, float* mid, float* high,
                                int numSamples)
{
    auto& c = channels[(size_t)std::clamp (channel, 0, maxChannels - 1)];
    // Each input sample is read before any output at that index is written, so an output may share
    // the input's buffer.
    for (int i = 0; i < numSamples; ++i)
    {
        c.first1.process (lower, input[i]);
        c.low1.process (lower, c.first1.yL);
        c.high1.process (lower, c.first1.yH);
        const float upperBand = c.high1.yH;

        // Mid and high have their phase turned by the second crossover. The low band skips it, so
        // an all-pass at the same frequency gives it a matching turn and the three bands sum
        // without cancelling around the upper split.
        c.allPass.process (upper, c.low1.yL);
        low[i] = c.allPass.yL - upper.r2 * c.allPass.yB + c.allPass.yH;

        c.first2.process (upper, upperBand);
        c.low2.process (upper, c.first2.yL);
        c.high2.process (upper, c.first2.yH);
        mid[i] = c.low2.yL;
        high[i] = c.high2.yH;
    }
    // As the framework's filters do after each block, for both channels.
    for (auto& each : channels)
        for (auto* section :
             {&each.first1, &each.low1, &each.high1, &each.first2, &each.low2, &each.high2, &each.allPass})
        {
            // Very small values become 0, so a fading tail doesn't linger as slow denormal
            // numbers.
            juce::dsp::util::snapToZero (section->s1);
            juce::dsp::util::snapToZero (section->s2);
        }
}
} // namespace qs::dsp
