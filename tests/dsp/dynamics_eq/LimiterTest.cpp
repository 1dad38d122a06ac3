/*
 * Runs spikes and sines through the limiter and checks its output ceiling, latency, input gain,
 * bypass and input meter. The fixture switches the limiter on and prepares it; tests that change a
 * parameter afterwards mostly call prepare again before processing. Buffers are processed in
 * place, so tests that need the input later keep a copy.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/Limiter.h"
#include "support/SignalTools.h"

#include <cmath>
#include <limits>

using qs::dsp::Limiter;

namespace
{
// Sets threshold and enable before prepare, so a test starts with a running limiter.
struct Fixture
{
    explicit Fixture (double rate = 48000.0, float thresholdDb = -10.0f)
    {
        limiter.parameterChanged ("limiterThreshold", thresholdDb);
        limiter.parameterChanged ("limiterEnabled", 1.0f);
        limiter.prepare (rate, 1024);
    }
    // Both vectors must have the same length, since the loop is bounded by l alone. The final
    // block takes the remainder: 4800 samples are 18 blocks of 256 and one of 192.
    void run (std::vector<float>& l, std::vector<float>& r, int block = 256)
    {
        for (size_t start = 0; start < l.size(); start += (size_t)block)
            limiter.processStereo (l.data() + start, r.data() + start,
                                   (int)std::min ((size_t)block, l.size() - start));
    }
    Limiter limiter;
};
} // namespace

TEST (Limiter, NeverExceedsThresholdOnFullScaleSpike)
{
    Fixture f;
    const float threshold = std::pow (10.0f, -10.0f / 20.0f);
    std::vector<float> l (4096, 0.0f), r (4096, 0.0f);
    l[1000] = 1.0f;
    r[1000] = -1.0f;
    f.run (l, r);
    float peak = 0.0f;
    int peakAt = -1;
    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_LE (std::abs (l[(size_t)i]), threshold);
        ASSERT_LE (std::abs (r[(size_t)i]), threshold);
        if (std::abs (l[(size_t)i]) > peak)
        {
            peak = std::abs (l[(size_t)i]);
            peakAt = i;
        }
    }
    // The spike at 1000 leaves at 1096 because the audio is delayed by 96 samples, giving the gain
    // time to fall before it. Its height of about 0.3162 shows that it is reduced no further than
    // needed.
    EXPECT_EQ (peakAt, 1000 + 96);
    EXPECT_NEAR (peak, threshold, 1e-6f);
    EXPECT_EQ (f.limiter.getLatencySamples(), 96);
}

TEST (Limiter, ReportsItsLookAheadAsLatencyOnlyWhileOn)
{
    // The expected values are 2 ms in whole samples: 44100 Hz gives 88.2, reported as 88.
    for (auto [rate, expected] : {std::pair{44100.0, 88}, {48000.0, 96}, {96000.0, 192}, {192000.0, 384}})
    {
        Fixture f (rate);
        EXPECT_EQ (f.limiter.getLatencySamples(), expected) << rate;
        f.limiter.parameterChanged ("limiterEnabled", 0.0f);
        EXPECT_EQ (f.limiter.getLatencySamples(), 0);
    }
}

TEST (Limiter, ZeroThresholdPassesQuietSignalDelayedByTheLookAhead)
{
    Fixture f (48000.0, 0.0f);
    auto l = qs::test::makeSine (440.0, 48000.0, 4800, 0.9f);
    auto r = qs::test::makeSine (220.0, 48000.0, 4800, 0.5f);
    const auto inL = l, inR = r;
    f.run (l, r);
    // Exact equality demands a gain of exactly 1, as both sines stay below the threshold of 1.0.
    // The first 96 outputs precede the delayed input and are skipped.
    for (int i = 96; i < 4800; ++i)
    {
        ASSERT_EQ (l[(size_t)i], inL[(size_t)i - 96]);
        ASSERT_EQ (r[(size_t)i], inR[(size_t)i - 96]);
    }
}

TEST (Limiter, InputGainDrivesTheSignalIntoTheLimiter)
{
    Fixture f (48000.0, 0.0f);
    f.limiter.parameterChanged ("limiterInput", 6.0f);
    f.limiter.prepare (48000.0, 1024);
    auto l = qs::test::makeSine (440.0, 48000.0, 4800, 0.25f);
    auto r = l;
    f.run (l, r);
    // 6 dB is a factor of 1.995, so the peak is about 0.499. That is still under the threshold of
    // 1.0, so the input gain is measured without any reduction.
    EXPECT_NEAR (qs::test::peakOf (l.data() + 2400, 2400), 0.25f * std::pow (10.0f, 6.0f / 20.0f), 1e-3f);
}

TEST (Limiter, SwitchedOffPassesWithoutDelay)
{
    Fixture f;
    f.limiter.parameterChanged ("limiterEnabled", 0.0f);
    f.limiter.prepare (48000.0, 1024);
    auto l = qs::test::makeSine (440.0, 48000.0, 2048, 1.0f);
    auto r = l;
    const auto in = l;
    f.run (l, r);
    EXPECT_EQ (l, in);
}

TEST (Limiter, MonoLimitsOnItsOwnLevel)
{
    Fixture f (48000.0, -6.0f);
    auto x = qs::test::makeSine (100.0, 48000.0, 9600, 2.0f);
    for (size_t start = 0; start < x.size(); start += 512)
        f.limiter.processMono (x.data() + start, (int)std::min ((size_t)512, x.size() - start));
    EXPECT_LE (qs::test::peakOf (x.data(), 9600), std::pow (10.0f, -6.0f / 20.0f));
    // The lower bound catches excessive reduction: the ceiling is 0.501, and the settled second
    // half must still come close to it.
    EXPECT_GT (qs::test::peakOf (x.data() + 4800, 4800), 0.45f);
}

TEST (Limiter, InputMeterShowsTheDrivenLevelAndHoldsItOverNonFiniteBlocks)
{
    Fixture f (48000.0, 0.0f);
    f.limiter.parameterChanged ("limiterInput", 6.0f);
    f.limiter.prepare (48000.0, 1024);
    const float driven = 0.25f * std::pow (10.0f, 6.0f / 20.0f);
    auto l = qs::test::makeSine (440.0, 48000.0, 1024, 0.25f);
    auto r = l;
    f.limiter.processStereo (l.data(), r.data(), 1024);
    EXPECT_NEAR (f.limiter.inputPeak, driven, 1e-3f);

    for (int block = 0; block < 4; ++block)
    {
        // These blocks reach only about 0.2 after the input gain, so a reading still at 0.499 was
        // held and not taken from them.
        auto bl = qs::test::makeSine (440.0, 48000.0, 256, 0.1f);
        auto br = bl;
        br[100] = std::numeric_limits<float>::quiet_NaN();
        f.limiter.processStereo (bl.data(), br.data(), 256);
        EXPECT_NEAR (f.limiter.inputPeak, driven, 1e-3f) << block;
        EXPECT_TRUE (qs::test::allFinite (bl.data(), 256) && qs::test::allFinite (br.data(), 256));
    }
}
