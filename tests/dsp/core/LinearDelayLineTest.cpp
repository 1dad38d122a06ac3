#include <gtest/gtest.h>

#include "dsp/core/LinearDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <random>

using qs::dsp::LinearDelayLine;

namespace
{
using JuceLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

// Random delays (whole, fractional, 0 and the largest), reads with and without moving on and
// pushes, in the orders the flanger and the delay use: every sample and every delay equal to
// JUCE's line bit for bit, also across the ring's wrap.
TEST (LinearDelayLine, MatchesJuceLinearLineBitForBit)
{
    for (const int maximum : {0, 3, 17, 3168})
    {
        LinearDelayLine ours;
        ours.setMaximumDelayInSamples (maximum);
        JuceLine juce;
        juce.setMaximumDelayInSamples (maximum);
        juce.prepare ({48000.0, 512, 1});
        ASSERT_EQ (ours.getMaximumDelayInSamples(), juce.getMaximumDelayInSamples());

        const auto top = (float)ours.getMaximumDelayInSamples();
        std::mt19937 rng (7u + (unsigned)maximum);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f), delay (0.0f, top);
        std::uniform_int_distribution<int> pick (0, 5);
        for (int i = 0; i < 20000; ++i)
        {
            float d = delay (rng);
            switch (pick (rng))
            {
            case 0:
                d = std::floor (d);
                break;
            case 1:
                d = i % 2 == 0 ? 0.0f : top;
                break;
            default:
                break;
            }
            float a = 0.0f, b = 0.0f;
            if (pick (rng) == 0)
            {
                // A look at another delay without moving on, as the delay's crossfade does.
                a = ours.popSample (d, false);
                b = juce.popSample (0, d, false);
                ASSERT_EQ (a, b) << i;
                d = delay (rng);
            }
            if (i % 2 == 0)
            {
                ours.setDelay (d);
                juce.setDelay (d);
                a = ours.popSample();
                b = juce.popSample (0);
            }
            else
            {
                a = ours.popSample (d, true);
                b = juce.popSample (0, d, true);
            }
            ASSERT_EQ (a, b) << "maximum " << maximum << ", sample " << i << ", delay " << d;
            ASSERT_EQ (ours.getDelay(), juce.getDelay());
            const float x = sample (rng);
            ours.pushSample (x);
            juce.pushSample (0, x);
        }

        ours.reset();
        juce.reset();
        ours.setDelay (1.5f);
        juce.setDelay (1.5f);
        EXPECT_EQ (ours.popSample(), 0.0f);
        EXPECT_EQ (juce.popSample (0), 0.0f);
    }
}

TEST (LinearDelayLine, DelaysOutsideTheLineAreLimited)
{
    LinearDelayLine line;
    line.setMaximumDelayInSamples (10);
    for (int i = 1; i <= 12; ++i)
    {
        line.popSample();
        line.pushSample ((float)i);
    }
    line.setDelay (25.0f);
    EXPECT_EQ (line.getDelay(), 10.0f);
    line.setDelay (-3.0f);
    EXPECT_EQ (line.getDelay(), 0.0f);
    line.setDelay (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (line.getDelay(), 0.0f);
    line.setDelay (1.0f);
    EXPECT_EQ (line.popSample(), 12.0f); // one sample back: the last one written
}
} // namespace
