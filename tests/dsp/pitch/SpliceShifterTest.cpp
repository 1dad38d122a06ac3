/*
 * Checks a pitch shifter at 48 kHz: the latency it reports, its exact delay at unison, the pitch
 * and level of shifted sines, and its untouched output before prepare. The unison and sine cases
 * send whole signals through `run` and compare what comes back with the input or with the wanted
 * ratio.
 */
#include <gtest/gtest.h>

#include "dsp/pitch/SpliceShifter.h"

#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

using qs::dsp::pitchshift::SpliceShifter;

namespace
{
constexpr double rate = 48000.0;

// `x` is taken by value and overwritten in place; the right channel gets a copy that is dropped.
// The last block is shorter when `block` does not divide the length.
std::vector<float> run (SpliceShifter& shifter, std::vector<float> x, int block = 512)
{
    auto right = x;
    for (size_t start = 0; start < x.size(); start += (size_t)block)
        shifter.process (x.data() + start, right.data() + start,
                         (int)std::min<size_t> ((size_t)block, x.size() - start));
    return x;
}
} // namespace

TEST (SpliceShifter, LatencyFollowsTheRatioAndTheCrossfade)
{
    SpliceShifter shifter;
    EXPECT_EQ (shifter.getLatencySamples(), 1024) << "before prepare";
    shifter.prepare (rate);
    struct Case
    {
        float semitones, crossfadeMs;
        int latency;
    };
    // The numbers fit 2 + 2r crossfades, r being the larger of the ratio and its inverse. At 5 ms,
    // or 240 samples, an octave gives 6 * 240 = 1440 and two octaves 10 * 240 = 2400. Shifts past
    // 24 semitones and crossfades past 20 ms are held at those limits.
    for (const auto& c : {Case{0, 5, 960}, Case{12, 5, 1440}, Case{-24, 5, 2400}, Case{30, 5, 2400},
                          Case{-30, 5, 2400}, Case{0, 0.2f, 4 * 48}, Case{0, 50, 3840}, Case{-24, 20, 9600}})
    {
        shifter.setCrossfadeMs (c.crossfadeMs);
        shifter.setSemitones (c.semitones);
        EXPECT_EQ (shifter.getLatencySamples(), c.latency)
            << c.semitones << " st, " << c.crossfadeMs << " ms";
    }
    shifter.setCrossfadeMs (0.5f);
    EXPECT_EQ (shifter.getCrossfadeSamples(), 48) << "1 ms at least";
    SpliceShifter slow;
    slow.prepare (8000.0);
    // One millisecond at 8 kHz is only 8 samples, so the floor in samples decides.
    slow.setCrossfadeMs (1.0f);
    EXPECT_EQ (slow.getCrossfadeSamples(), 32) << "32 samples at least";
}

TEST (SpliceShifter, UnisonIsAnExactDelayOfFourCrossfades)
{
    SpliceShifter shifter;
    shifter.prepare (rate);
    const auto in = qs::test::makeNoise (8192, 0.5f, 3);
    const auto out = run (shifter, in, 100);
    for (int i = 960; i < 8192; ++i)
        ASSERT_EQ (out[(size_t)i], in[(size_t)(i - 960)]) << i;
    for (int i = 0; i < 960; ++i)
        ASSERT_EQ (out[(size_t)i], 0.0f) << i;
}

TEST (SpliceShifter, TransposesASineByItsRatio)
{
    for (float semitones : {12.0f, 7.0f, -5.0f, -12.0f, 3.0f})
    {
        SpliceShifter shifter;
        shifter.prepare (rate);
        shifter.setSemitones (semitones);
        const auto out = run (shifter, qs::test::makeSine (330.0, rate, 48000, 0.5f));
        const double wanted = 330.0 * std::exp2 (semitones / 12.0);
        // Measures the second half only, past the latency and the start-up.
        const double found = qs::test::dominantFrequency (out.data() + 24000, 24000, rate, 50.0, 5000.0);
        EXPECT_NEAR (qs::test::centsBetween (found, wanted), 0.0, 5.0) << semitones;
        EXPECT_NEAR (qs::test::rmsOf (out.data() + 24000, 24000), 0.5 / std::sqrt (2.0), 0.08) << semitones;
    }
}

TEST (SpliceShifter, ProcessBeforePrepareLeavesTheBlock)
{
    SpliceShifter shifter;
    std::vector<float> left (64, 0.25f), right (64, -0.25f);
    shifter.process (left.data(), right.data(), 64);
    EXPECT_EQ (left[10], 0.25f);
    EXPECT_EQ (right[10], -0.25f);
}
