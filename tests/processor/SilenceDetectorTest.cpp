/*
 * Tests when the detector suspends a silent chain and when it wakes it. Time is counted in samples
 * of sub-blocks of 128, and a sub-block runs checkInput first and checkOutput only if that did not
 * suspend.
 */
#include <gtest/gtest.h>

#include "processor/SilenceDetector.h"

#include <limits>
#include <vector>

using qs::core::SilenceDetector;

namespace
{
// Feeds sub-blocks as the processor does: input check, then (when running) the chain's output.
struct Driver
{
    SilenceDetector detector;
    std::vector<float> in = std::vector<float> (128, 0.0f), out = std::vector<float> (128, 0.0f);

    // Returns whether the sub-block was suspended; both channels share one buffer, so one changed
    // sample shows up in both.
    bool subBlock (bool keepRunning = false)
    {
        const float* inputs[] = {in.data(), in.data()};
        const float* outputs[] = {out.data(), out.data()};
        const bool suspended = detector.checkInput (inputs, 2, 128, keepRunning);
        if (!suspended)
            detector.checkOutput (outputs, 2, 128);
        return suspended;
    }
};
} // namespace

TEST (SilenceDetector, NothingIsSuspendedBeforePreparation)
{
    Driver d;
    // 2000 x 128 = 256000 silent samples, far beyond the two seconds that suffice once prepared.
    for (int i = 0; i < 2000; ++i)
        ASSERT_FALSE (d.subBlock());
}

TEST (SilenceDetector, SuspendsAfterTwoSecondsAndResumesOnTheFirstLoudSample)
{
    Driver d;
    d.detector.prepare (48000.0);
    EXPECT_EQ (d.detector.limitSamples, 96000);
    for (int i = 0; i < 750; ++i) // 750 x 128 = 96000
        ASSERT_FALSE (d.subBlock()) << i;
    // The 750th sub-block still ran, and its output check reached the limit; the next one is the
    // first to be skipped.
    EXPECT_TRUE (d.detector.suspended);
    EXPECT_TRUE (d.subBlock());

    // A single negative sample wakes the chain, so the magnitude counts, not the sign.
    d.in[77] = -1.0e-5f;
    EXPECT_FALSE (d.subBlock());
    EXPECT_EQ (d.detector.silentSamples, 0);
}

TEST (SilenceDetector, RingingOutputKeepsTheChainRunning)
{
    Driver d;
    d.detector.prepare (44100.0);
    EXPECT_EQ (d.detector.limitSamples, 88200);
    d.out[5] = 2.0e-5f; // a tail above the threshold
    for (int i = 0; i < 2000; ++i)
        ASSERT_FALSE (d.subBlock());
    d.out[5] = 0.0f;
    int blocks = 0;
    while (!d.subBlock())
        ++blocks;
    EXPECT_EQ (blocks, 690); // ceil (88200 / 128) running sub-blocks after the tail died
}

TEST (SilenceDetector, NaNInputIsNotSilent)
{
    Driver d;
    d.detector.prepare (48000.0);
    for (int i = 0; i < 800; ++i)
        d.subBlock();
    // Every ordered comparison with NaN is false, so a careless threshold test could take it for
    // silence.
    d.in[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (d.subBlock());
}

TEST (SilenceDetector, KeepRunningCountsOnAndSuspendsAtOnceAfterwards)
{
    Driver d;
    d.detector.prepare (48000.0);
    for (int i = 0; i < 800; ++i)
        ASSERT_FALSE (d.subBlock (true));
    // 800 x 128 = 102400: silence is counted even while suspension is held off.
    EXPECT_GE (d.detector.silentSamples, 96000);
    EXPECT_TRUE (d.subBlock (false));
}

TEST (SilenceDetector, NoChannelsOrSamplesCountAsSilent)
{
    SilenceDetector detector;
    detector.prepare (48000.0);
    EXPECT_FALSE (detector.checkInput (nullptr, 0, 128, false));
    EXPECT_TRUE (detector.inputSilent);
    // With zero samples the null channel pointer must not be read.
    const float* one[] = {nullptr};
    detector.checkInput (one, 1, 0, false);
    EXPECT_TRUE (detector.inputSilent);
}
