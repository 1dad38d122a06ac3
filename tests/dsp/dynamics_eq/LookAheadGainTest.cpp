/*
 * Checks the gain computer that turns a level and a threshold into a smoothed gain. Simple signals
 * test the ceiling and unity gain, then the block call is compared with the per-sample call, and
 * finally the per-sample call with a plain reference model. The comparisons with block and model
 * are exact, so even the order of rounding steps matters. Random inputs use fixed seeds, which
 * makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/LookAheadGain.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>

using qs::dsp::LookAheadGain;

namespace
{
// Runs a signal through the gain computer and an L-sample delay, as the limiter does.
std::vector<float> limit (const std::vector<float>& in, int lookAhead, float threshold, float releaseCoef)
{
    LookAheadGain gain;
    // The window is one longer than the delay, so it still holds a sample's required gain when
    // that sample leaves. With a delay of 96, all 97 averaged minima then include that gain, and
    // the average cannot lie above it.
    gain.prepare (lookAhead + 1);
    gain.setReleaseCoefficient (releaseCoef);
    std::deque<float> delay ((size_t)lookAhead, 0.0f);
    std::vector<float> out;
    for (float x : in)
    {
        // Reading the front before pushing gives a delay of exactly lookAhead samples; lookAhead
        // must be at least 1, or the queue is empty here.
        const float delayed = delay.front();
        delay.pop_front();
        delay.push_back (x);
        out.push_back (gain.process (std::abs (x), threshold) * delayed);
    }
    return out;
}
} // namespace

TEST (LookAheadGain, SpikeInSilenceLeavesAtExactlyTheThreshold)
{
    const int lookAhead = 96;
    const float threshold = std::pow (10.0f, -10.0f / 20.0f);
    std::vector<float> in (2000, 0.0f);
    // This needs a gain of 0.3162. The average starts down at sample 500, with (96 + 0.3162) / 97
    // = 0.993, and arrives at 596 together with the delayed spike.
    in[500] = 1.0f;
    const auto out = limit (in, lookAhead, threshold, std::exp (-1.0f / 4800.0f));
    float peak = 0.0f;
    int peakIndex = -1;
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs (out[i]) > peak)
        {
            peak = std::abs (out[i]);
            peakIndex = (int)i;
        }
    EXPECT_EQ (peakIndex, 500 + lookAhead);
    EXPECT_LE (peak, threshold);
    EXPECT_NEAR (peak, threshold, 1e-6f);
}

TEST (LookAheadGain, NoisyLoudSignalNeverExceedsTheThreshold)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-4.0f, 4.0f);
    std::vector<float> in (48000);
    for (auto& x : in)
        x = dist (rng);
    const float threshold = 0.5f;
    // Covers an immediate release and time constants of 480 and 48000 samples. The small factor on
    // the limit below allows for float rounding.
    for (float coef : {0.0f, std::exp (-1.0f / 480.0f), std::exp (-1.0f / 48000.0f)})
    {
        const auto out = limit (in, 96, threshold, coef);
        for (float y : out)
            ASSERT_LE (std::abs (y), threshold * 1.000001f);
    }
}

TEST (LookAheadGain, QuietSignalPassesWithUnityGain)
{
    LookAheadGain gain;
    gain.prepare (97);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (gain.process (0.99f * std::abs (std::sin (i * 0.01f)), 1.0f), 1.0f);
}

TEST (LookAheadGain, ReleaseCoefficientFollowsTheReleaseTime)
{
    EXPECT_FLOAT_EQ (LookAheadGain::releaseCoefficient (10.0f, 48000.0), std::exp (-1.0f / 480.0f));
    // 0.01 ms is 0.48 samples, yet the expected coefficient is that of one whole sample, so the
    // release time has a lower limit.
    EXPECT_FLOAT_EQ (LookAheadGain::releaseCoefficient (0.01f, 48000.0), std::exp (-1.0f));
}

TEST (LookAheadGain, BlocksAtRestGiveTheGainsOfSampleBySampleProcessing)
{
    // Quiet stretches long enough to come to rest, loud bursts, a falling threshold, odd block
    // lengths and a reset half way: the block path must leave the state the per-sample path leaves.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> a, b;
    for (int section = 0; section < 12; ++section)
    {
        // Two quiet sections precede each loud one. Quiet peaks of 0.2 stay under both thresholds,
        // 0.5 and 0.25, so the gain can recover to rest.
        const float level = section % 3 == 2 ? 0.9f : 0.2f;
        for (int i = 0; i < 3000; ++i)
        {
            a.push_back (level * noise (random));
            b.push_back (level * noise (random));
        }
    }
    for (const int window : {1, 2, 97})
    {
        LookAheadGain blocks, samples;
        for (auto* g : {&blocks, &samples})
        {
            g->prepare (window);
            g->setReleaseCoefficient (LookAheadGain::releaseCoefficient (10.0f, 48000.0));
        }
        std::vector<float> gains (a.size());
        int restingBlocks = 0;
        bool wasReset = false;
        const int lengths[] = {64, 1, 333, 512, 7};
        for (size_t start = 0, k = 0; start < a.size(); ++k)
        {
            const int n = (int)std::min ((size_t)lengths[k % 5], a.size() - start);
            // Chosen once per block from its start, because the block call takes a single
            // threshold; the per-sample twin gets the same one.
            const float threshold = start < a.size() / 2 ? 0.5f : 0.25f;
            // The reset falls about 1000 samples after a loud section ends, roughly two release
            // time constants, so there is still a recovering gain to clear.
            if (!wasReset && start >= a.size() / 2 + 1000)
            {
                blocks.reset();
                samples.reset();
                wasReset = true;
            }
            restingBlocks +=
                blocks.process (a.data() + start, b.data() + start, threshold, gains.data() + start, n);
            for (int i = 0; i < n; ++i)
            {
                const auto j = start + (size_t)i;
                const float expected =
                    samples.process (std::max (std::abs (a[j]), std::abs (b[j])), threshold);
                ASSERT_EQ (gains[j], expected) << "window " << window << ", sample " << j;
            }
            start += (size_t)n;
        }
        EXPECT_TRUE (wasReset);
        // Guards the test itself: without enough blocks reported at rest, equal gains would say
        // little about that path.
        EXPECT_GT (restingBlocks, 20) << "window " << window;
    }
}

// The gain computer written plainly: each sample's window minimum searched over the last W
// required gains, their running average (in double, summed afresh every W samples) and the
// one-pole release. Long runs of loud noise, quiet stretches and thresholds that change.
TEST (LookAheadGain, GainsAreThoseOfThePlainComputation)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (const int w : {1, 2, 5, 97, 240})
    {
        LookAheadGain gain;
        gain.prepare (w);
        const float releaseCoef = LookAheadGain::releaseCoefficient (5.0f, 48000.0);
        gain.setReleaseCoefficient (releaseCoef);

        // Both histories start at unity, matching a sum of w and a previous gain of 1.
        std::deque<float> required ((size_t)w, 1.0f), minima ((size_t)w, 1.0f);
        double sum = w;
        int sinceExact = 0;
        float previous = 1.0f;
        for (int i = 0; i < 20000; ++i)
        {
            const float level = (i / 1500) % 3 == 1 ? 0.1f : 1.5f;
            const float x = std::abs (level * noise (random));
            const float threshold = i < 10000 ? 0.5f : 0.3f;

            float r = 1.0f;
            if (x > threshold)
            {
                r = threshold / x;
                // Division can round up so that r * x lands just above the threshold; the next
                // smaller float prevents that.
                if (r * x > threshold)
                    r = std::nextafter (r, 0.0f);
            }
            required.pop_front();
            required.push_back (r);
            const float minimum = *std::min_element (required.begin(), required.end());
            sum = sum - (double)minima.front() + (double)minimum;
            minima.pop_front();
            minima.push_back (minimum);
            // Summing afresh every w samples discards accumulated rounding error. The gains are
            // compared exactly, so the moment of this step matters too.
            if (++sinceExact == w)
            {
                sinceExact = 0;
                sum = 0.0;
                for (const float m : minima)
                    sum += (double)m;
            }
            const float average = (float)(sum / (double)w);
            float expected = average;
            // A falling average is taken over at once, since any lag would let a peak through; a
            // rising one is approached by the release.
            if (previous <= average)
            {
                const float u = std::min (previous + (1.0f - releaseCoef) * (average - previous), average);
                // Once the step is too small to change the float, the gain jumps to the average;
                // otherwise it would stall just below it and not return to exactly 1.
                expected = u == previous ? average : u;
            }
            previous = expected;

            ASSERT_EQ (gain.process (x, threshold), expected) << "window " << w << ", sample " << i;
        }
    }
}
