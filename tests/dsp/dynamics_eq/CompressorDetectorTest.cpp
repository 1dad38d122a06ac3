/*
 * Checks the compressor's static curve and the sample-by-sample detector against numbers worked
 * out by hand. The curve and the makeup are tested as plain functions of threshold, ratio and
 * knee. The detector tests prepare a detector for a sample rate, feed it rectified levels one
 * sample at a time and look at the returned linear gain or at the getters. State carries over from
 * call to call, so the loops within a test depend on their order: first the burst or noise that
 * charges the detector, then the silence that releases it.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/CompressorDetector.h"
#include "support/SignalTools.h"

#include <random>

using qs::dsp::CompressorDetector;
using qs::dsp::CompressorDetectorSettings;

namespace
{
struct GainCase
{
    // Level, threshold and knee are in dB; expected is the reduction as a positive number of dB.
    float level, threshold, ratio, knee, expected;
};
} // namespace

TEST (CompressorGainComputer, FollowsTheKneeCurve)
{
    const GainCase cases[] = {
        {-20.0f, -20.0f, 4.0f, 0.0f, 0.0f},    // hard knee: exactly at threshold no reduction
        {-19.0f, -20.0f, 4.0f, 0.0f, 0.75f},   // above: (1 - 1/R)(x - T)
        {-30.0f, -20.0f, 4.0f, 0.0f, 0.0f},    // below
        {-23.0f, -20.0f, 4.0f, 6.0f, 0.0f},    // soft knee lower edge
        {-20.0f, -20.0f, 4.0f, 6.0f, 0.5625f}, // knee middle: (3)^2 / 12 * 0.75
        {-17.0f, -20.0f, 4.0f, 6.0f, 2.25f},   // knee upper edge meets the straight line
        {-10.0f, -20.0f, 4.0f, 6.0f, 7.5f},    // above the knee
        {0.0f, -40.0f, 1.0f, 0.0f, 0.0f},      // ratio 1 never reduces
        {0.0f, -40.0f, 1.0f, 12.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (CompressorDetector::gainReductionDb (c.level, c.threshold, c.ratio, c.knee), c.expected,
                     1e-5f)
            << "level " << c.level << " knee " << c.knee;
}

TEST (CompressorAutoMakeup, MatchesTheCurveAndItsLimits)
{
    EXPECT_NEAR (CompressorDetector::autoMakeupDb (-20.0f, 4.0f, 6.0f), 2.4375f, 1e-5f);
    EXPECT_FLOAT_EQ (CompressorDetector::autoMakeupDb (-20.0f, 1.0f, 6.0f), 0.0f);
    // By the knee formula above, a level of 0 dB would already be reduced by 12^2 / 48 * 0.75 =
    // 2.25 dB here, yet a threshold of 0 dB has to give no makeup.
    EXPECT_FLOAT_EQ (CompressorDetector::autoMakeupDb (0.0f, 4.0f, 24.0f), 0.0f);
    EXPECT_FLOAT_EQ (CompressorDetector::autoMakeupDb (0.0f, 4.0f, 30.0f), 0.0f);
    // The straight line would reach 0.95 * 1000 = 950 dB at a level of 0 dB; the makeup stops at
    // 24 dB.
    EXPECT_FLOAT_EQ (CompressorDetector::autoMakeupDb (-1000.0f, 20.0f, 0.0f), 24.0f);
}

TEST (CompressorDetector, RatioOneLeavesEveryGainAtUnity)
{
    CompressorDetector detector;
    detector.prepare (48000.0);
    const auto noise = qs::test::makeSine (997.0, 48000.0, 48000, 1.0f);
    CompressorDetectorSettings settings;
    for (float x : noise)
        ASSERT_EQ (detector.processSample (std::abs (x), -60.0f, 1.0f, 6.0f, settings), 1.0f);
}

TEST (CompressorDetector, HoldKeepsTheGainDownForTheHoldLength)
{
    CompressorDetector detector;
    detector.prepare (48000.0);
    CompressorDetectorSettings settings;
    settings.attackMs = 0.1f;
    settings.releaseMs = 10.0f;
    // The cast truncates, so a product just under 28800 would lose a sample; the assert below
    // guards the count.
    settings.holdSamples = (int)(48000.0f * 600.0f * 0.001f);
    ASSERT_EQ (settings.holdSamples, 28800);

    float lastBurstGain = 1.0f;
    // 100 ms at full level lets the gain settle at 20 dB * 0.75 = 15 dB of reduction, about 0.18.
    // It must have stopped moving by the end, because the next loop compares gains for exact
    // equality.
    for (int i = 0; i < 4800; ++i)
        lastBurstGain = detector.processSample (1.0f, -20.0f, 4.0f, 0.0f, settings);
    ASSERT_LT (lastBurstGain, 0.5f);

    int held = 0;
    float gain = lastBurstGain;
    // Stops at the first sample whose gain differs; the limit of 40000 ends the loop if the gain
    // is stuck.
    for (int i = 0; i < 40000 && gain == lastBurstGain; ++i)
    {
        gain = detector.processSample (0.0f, -20.0f, 4.0f, 0.0f, settings);
        if (gain == lastBurstGain)
            ++held;
    }
    EXPECT_EQ (held, 28800);
    EXPECT_GT (gain, lastBurstGain);
}

TEST (CompressorDetector, ProgramReleaseStretchesToFiveTimesAfterOneSecondAbove)
{
    CompressorDetector detector;
    detector.prepare (48000.0);
    CompressorDetectorSettings settings;
    settings.programRelease = true;
    settings.releaseMs = 100.0f;
    for (int i = 0; i < 48000; ++i)
        detector.processSample (0.5f, -20.0f, 4.0f, 0.0f, settings);
    EXPECT_FLOAT_EQ (detector.getReleaseWeight(), 1.0f);
    EXPECT_FLOAT_EQ (detector.getEffectiveReleaseMs(), 500.0f);

    // Back to normal after about two seconds below (float steps land a few samples late).
    for (int i = 0; i < 96000 + 480; ++i)
        detector.processSample (0.0f, -20.0f, 4.0f, 0.0f, settings);
    EXPECT_FLOAT_EQ (detector.getReleaseWeight(), 0.0f);
    EXPECT_FLOAT_EQ (detector.getEffectiveReleaseMs(), 100.0f);
}

TEST (CompressorDetector, RmsWindowIsThreeMillisecondsAndLeavesNoFloorAfterLongNoise)
{
    CompressorDetector detector;
    detector.prepare (48000.0);
    EXPECT_EQ (detector.getRmsWindowLength(), 144);

    CompressorDetectorSettings settings;
    settings.rmsBlend = 1.0f;
    settings.releaseMs = 1.0f;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    // A running sum of squares would gather rounding errors over these 20 s, and what was left of
    // them would hold the envelope above zero in the silence that follows.
    for (int i = 0; i < 48000 * 20; ++i)
        detector.processSample (std::abs (dist (rng) * 3.0f), -20.0f, 4.0f, 0.0f, settings);
    for (int i = 0; i < 48000; ++i)
        detector.processSample (0.0f, -20.0f, 4.0f, 0.0f, settings);
    EXPECT_LT (detector.getEnvelope(), 1e-9f);
}

TEST (CompressorDetector, ResetRestoresUnityGainAndClearsTheDetector)
{
    CompressorDetector detector;
    detector.prepare (44100.0);
    CompressorDetectorSettings settings;
    for (int i = 0; i < 1000; ++i)
        detector.processSample (1.0f, -30.0f, 8.0f, 0.0f, settings);
    detector.reset();
    EXPECT_EQ (detector.getEnvelope(), 0.0f);
    // No new prepare is needed after the reset. Reduction left over from the burst would show in
    // this very first sample as a gain below 1.
    EXPECT_EQ (detector.processSample (0.0f, -30.0f, 8.0f, 0.0f, settings), 1.0f);
}
