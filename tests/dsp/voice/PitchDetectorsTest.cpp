#include <gtest/gtest.h>

#include <algorithm>

#include "dsp/voice/MpmPitchDetector.h"
#include "dsp/voice/YinPitchDetector.h"

#include "support/SignalTools.h"

using namespace qs::dsp;

// The tuner's detector: frame 4096, lags up to 2048.
TEST (YinPitchDetector, FindsTheFundamentalOfPeriodicFramesOnly)
{
    YinState yin;
    yin.prepare (48000.0, 4096);
    EXPECT_EQ (yin.maxLag, 2048);
    EXPECT_EQ (yin.difference.size(), 2048u);

    struct Case
    {
        double frequency;
        bool found;
    };
    for (const auto& c : {Case{440.0, true}, Case{82.41, true}, Case{1318.5, true}, Case{30.0, true}})
    {
        const auto frame = qs::test::makeSine (c.frequency, 48000.0, 4096, 0.5f);
        const float f = detectPitchYin (yin, frame.data(), 4096);
        EXPECT_NEAR (f, c.frequency, c.frequency * 0.002) << c.frequency;
        EXPECT_GT (yin.confidence, 0.9f) << c.frequency;
        EXPECT_EQ (yin.lagCount, 2048);
    }

    const auto random = qs::test::makeNoise (4096, 0.5f, 4);
    EXPECT_EQ (detectPitchYin (yin, random.data(), 4096), 0.0f);
    EXPECT_EQ (yin.confidence, 0.0f);

    // A frame shorter than the largest lag is refused.
    const auto sine = qs::test::makeSine (440.0, 48000.0, 4096, 0.5f);
    detectPitchYin (yin, sine.data(), 4096);
    EXPECT_EQ (detectPitchYin (yin, sine.data(), 2047), 0.0f);
    EXPECT_EQ (yin.confidence, 0.0f);
}

TEST (YinPitchDetector, HarmonicRichFrameGivesTheFundamentalNotAnOvertone)
{
    YinState yin;
    yin.prepare (11025.0, 512);
    std::vector<float> frame (512);
    for (int i = 0; i < 512; ++i)
    {
        const double phase = qs::test::twoPi * 150.0 * i / 11025.0;
        frame[(size_t)i] =
            (float)(0.2 * std::sin (phase) + 0.5 * std::sin (2 * phase) + 0.3 * std::sin (3 * phase));
    }
    EXPECT_NEAR (detectPitchYin (yin, frame.data(), 512), 150.0f, 0.5f);
}

// The difference function at every lag against the plain double sum of its squared differences:
// through the transform (prepared states, frames of exactly and of less than twice the largest lag)
// within rounding of the frame's energy, and summed directly (a state never prepared) exactly, at
// lag counts that are and are not multiples of the lags summed together.
TEST (YinPitchDetector, DifferenceIsThePlainSumAtEveryLag)
{
    const auto noise = qs::test::makeNoise (1100, 0.5f, 9);
    struct Case
    {
        int frameSize, count;
        bool prepared;
    };
    for (const auto& c : {Case{20, 20, true}, Case{64, 64, true}, Case{102, 102, true}, Case{518, 518, true},
                          Case{1100, 1100, true}, Case{1024, 700, true}, Case{1024, 1023, true},
                          Case{0, 1100, false}, Case{0, 1030, false}})
    {
        YinState yin;
        if (c.prepared)
            yin.prepare (48000.0, c.frameSize);
        detectPitchYin (yin, noise.data(), c.count);
        const int lags = std::min (c.count / 2, yin.maxLag);
        ASSERT_EQ (yin.lagCount, lags) << c.frameSize << " " << c.count;
        double energy = 0.0;
        for (int j = 0; j < 2 * lags; ++j)
            energy += (double)noise[(size_t)j] * (double)noise[(size_t)j];
        for (int t = 0; t < lags; ++t)
        {
            double sum = 0.0;
            for (int j = 0; j < lags; ++j)
            {
                const double delta = (double)noise[(size_t)j] - (double)noise[(size_t)(j + t)];
                sum += delta * delta;
            }
            if (c.prepared)
                ASSERT_NEAR (yin.difference[(size_t)t], sum, 2e-6 * energy)
                    << "frame " << c.frameSize << ", count " << c.count << ", lag " << t;
            else
                ASSERT_EQ (yin.difference[(size_t)t], (float)sum) << "count " << c.count << ", lag " << t;
        }
    }
}

TEST (MpmPitchDetector, FindsTheFundamentalWithItsClarity)
{
    MpmPitchDetector mpm;
    mpm.prepare (11025.0);
    for (double f : {60.0, 220.0, 440.0, 1000.0})
    {
        const auto frame = qs::test::makeSine (f, 11025.0, 512, 0.3f);
        EXPECT_NEAR (mpm.detect (frame.data(), 512), f, f * 0.005) << f;
        EXPECT_GT (mpm.clarity, 0.9f) << f;
    }

    // Too few lags, silence and noise give no pitch.
    const auto sine = qs::test::makeSine (220.0, 11025.0, 512, 0.3f);
    EXPECT_EQ (mpm.detect (sine.data(), 7), 0.0f);
    const std::vector<float> silence (512, 0.0f);
    EXPECT_EQ (mpm.detect (silence.data(), 512), 0.0f);
    EXPECT_EQ (mpm.clarity, 0.0f);
    const auto random = qs::test::makeNoise (512, 0.5f, 4);
    mpm.detect (random.data(), 512);
    EXPECT_LT (mpm.clarity, 0.7f);
}
