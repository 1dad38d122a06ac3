/*
 * Streams noise, sines and constant signals through the resampling pitch shifter and checks its
 * delay, its jumps and its pitch. The read head starts at a home delay of period limit plus
 * crossfade length, which is also the reported latency. Ratio 1 keeps it there; other ratios make
 * it drift until it jumps under a crossfade. Changing the period limit moves home and starts a
 * crossfade too.
 */
#include <gtest/gtest.h>

#include "dsp/pitch/ResampleShifter.h"

#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

using qs::dsp::pitchshift::ResampleShifter;

namespace
{
// Works in place on its own copy of the input and returns the left channel; the right one carries
// the same samples and is dropped.
std::vector<float> shift (ResampleShifter& shifter, std::vector<float> input, float snap, float ratio)
{
    auto right = input;
    for (size_t start = 0; start < input.size(); start += 512)
    {
        const int n = (int)std::min<size_t> (512, input.size() - start);
        shifter.process (input.data() + start, right.data() + start, n, snap, ratio);
    }
    return input;
}
} // namespace

// At ratio 1 the head stays home: the output is the input delayed by exactly the reported latency,
// so a dry signal aligned by that latency does not comb-filter against it.
TEST (ResampleShifter, UnitRatioDelaysByExactlyTheReportedLatency)
{
    struct Case
    {
        double rate;
        int maxPeriod, periodLimit, crossfade;
    };
    // The crossfades of 119, 130 and 259 samples are about 2.7 ms at their rates. At 8000 Hz that
    // would be 22 samples, but 32 are expected.
    const Case cases[] = {{44100.0, 1103, 1103, 119},
                          {48000.0, 1200, 480, 130},
                          {8000.0, 200, 100, 32},
                          {96000.0, 2400, 960, 259}};
    const auto input = qs::test::makeNoise (12000, 0.5f, 21);
    for (const auto& c : cases)
    {
        ResampleShifter shifter;
        shifter.prepare (c.rate, c.maxPeriod);
        EXPECT_EQ (shifter.getCrossfadeLength(), c.crossfade) << c.rate;
        shifter.setPeriodLimit (c.periodLimit);
        // A new period limit starts a crossfade; the reset clears it so that the exact delay holds
        // from the first sample.
        shifter.reset();
        const int latency = shifter.getLatencySamples();
        EXPECT_EQ (latency, c.periodLimit + c.crossfade);

        const auto output = shift (shifter, input, 0.0f, 1.0f);
        for (size_t i = 0; i < output.size(); ++i)
        {
            const float expected = i >= (size_t)latency ? input[i - (size_t)latency] : 0.0f;
            ASSERT_NEAR (output[i], expected, 1e-6f) << c.rate << " sample " << i;
        }
        EXPECT_EQ (qs::test::delayByCrossCorrelation (input.data(), output.data(), (int)input.size(), 3000),
                   latency);
    }
}

TEST (ResampleShifter, HeadJumpsByWholePeriodsWhenItLeavesItsWindow)
{
    struct Case
    {
        float snap;
        double jumpedTo;
    };
    // The head starts at 1103 + 119 = 1222 and ratio 1.5 shortens the delay by 0.5 a sample,
    // giving 123 after 2198 samples and 122.5 after one more, where it jumps. A snap of 200 adds
    // five periods: 1122.5. A snap of 0 returns it to 1222. A snap of 5000 acts as the longest
    // period, 1103: 1225.5.
    for (const auto& c : {Case{200.0f, 1122.5}, Case{0.0f, 1222.0}, Case{5000.0f, 1225.5}})
    {
        ResampleShifter shifter;
        shifter.prepare (44100.0, 1103);
        std::vector<float> left (2199, 0.1f), right = left;
        shifter.process (left.data(), right.data(), 2198, c.snap, 1.5f);
        EXPECT_FALSE (shifter.isCrossfading()) << c.snap;
        EXPECT_DOUBLE_EQ (shifter.getDelay(), 123.0) << c.snap;
        shifter.process (left.data() + 2198, right.data() + 2198, 1, c.snap, 1.5f);
        EXPECT_TRUE (shifter.isCrossfading()) << c.snap;
        EXPECT_DOUBLE_EQ (shifter.getDelay(), c.jumpedTo) << c.snap;
    }
}

TEST (ResampleShifter, RatioMovesThePitch)
{
    const double rate = 44100.0, f = 300.0;
    for (float ratio : {2.0f, 0.5f, 1.25f})
    {
        ResampleShifter shifter;
        shifter.prepare (rate, 1103);
        const auto output =
            shift (shifter, qs::test::makeSine (f, rate, 44100, 0.5f), (float)(rate / f), ratio);
        // Leaves out the start, which includes the silent lead of 1222 samples, so that only
        // shifted sound is measured.
        const int start = 4096;
        EXPECT_NEAR (qs::test::dominantFrequency (output.data() + start, (int)output.size() - start, rate),
                     f * ratio, f * ratio * 0.005)
            << ratio;
    }
}

TEST (ResampleShifter, PeriodLimitChangeCrossfadesToTheNewDelay)
{
    ResampleShifter shifter;
    shifter.prepare (44100.0, 1103);
    // This is the limit prepare already set, so nothing moves and no crossfade starts.
    shifter.setPeriodLimit (1103);
    EXPECT_FALSE (shifter.isCrossfading());
    shifter.setPeriodLimit (441);
    EXPECT_TRUE (shifter.isCrossfading());
    EXPECT_EQ (shifter.getLatencySamples(), 441 + 119);
    EXPECT_DOUBLE_EQ (shifter.getDelay(), 441.0 + 119.0);

    // After the crossfade, ratio 1 again delays by exactly the new latency.
    const auto input = qs::test::makeNoise (4000, 0.5f, 21);
    const auto output = shift (shifter, input, 0.0f, 1.0f);
    // By sample 1000 both the 119-sample crossfade and the 560-sample delay have passed.
    for (size_t i = 1000; i < output.size(); ++i)
        ASSERT_NEAR (output[i], input[i - 560], 1e-6f) << i;
}

TEST (ResampleShifter, RatiosOutsideTheRangeBehaveAsTheLimits)
{
    const auto input = qs::test::makeNoise (6000, 0.5f, 21);
    for (auto [ratio, limit] : {std::pair{3.0f, 2.0f}, {0.1f, 0.25f}})
    {
        // Two fresh shifters, because head position and stored audio carry over between calls;
        // only the ratio may differ for the outputs to be identical.
        ResampleShifter a, b;
        a.prepare (44100.0, 441);
        b.prepare (44100.0, 441);
        EXPECT_EQ (shift (a, input, 100.0f, ratio), shift (b, input, 100.0f, limit)) << ratio;
    }
}
