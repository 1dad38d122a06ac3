/*
 * Drives sines through the three-way split and measures the settled amplitude of the bands or of
 * their sum. The sum has to be flat in magnitude, while its phase is left free. A last case asks
 * for splits above half the sample rate and checks the limit and finite output.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/ThreeBandCrossover.h"
#include "support/SignalTools.h"

using qs::dsp::ThreeBandCrossover;

TEST (ThreeBandCrossover, BandsSumToAFlatMagnitude)
{
    const double rate = 48000.0;
    // The probes lie below, on, between and above the two splits. A new crossover for each one
    // keeps the previous tone's filter memory out of the measurement.
    for (double f : {50.0, 200.0, 700.0, 3000.0, 9000.0, 16000.0})
    {
        ThreeBandCrossover crossover;
        crossover.prepare (rate, 1024);
        crossover.setSplits (200.0f, 3000.0f);
        const int n = 48000;
        const auto in = qs::test::makeSine (f, rate, n);
        std::vector<float> low ((size_t)n), mid ((size_t)n), high ((size_t)n), sum ((size_t)n);
        crossover.split (0, in.data(), low.data(), mid.data(), high.data(), n);
        for (int i = 0; i < n; ++i)
            sum[(size_t)i] = low[(size_t)i] + mid[(size_t)i] + high[(size_t)i];
        // The first half second is left out so that the filters' start-up transient doesn't count.
        const int skip = 24000;
        EXPECT_NEAR (qs::test::toDb (qs::test::amplitudeAt (sum.data() + skip, n - skip, f, rate)), 0.0, 0.05)
            << f << " Hz";
    }
}

TEST (ThreeBandCrossover, EachBandKeepsItsOwnRange)
{
    const double rate = 48000.0;
    ThreeBandCrossover crossover;
    crossover.prepare (rate, 1024);
    crossover.setSplits (200.0f, 3000.0f);
    const int n = 48000, skip = 24000;
    const auto in = qs::test::makeSine (1000.0, rate, n);
    std::vector<float> low ((size_t)n), mid ((size_t)n), high ((size_t)n);
    crossover.split (0, in.data(), low.data(), mid.data(), high.data(), n);
    // The 1000 Hz probe lies about 2.3 octaves above the lower split but 1.6 below the upper one,
    // so the high band gets the looser bound.
    EXPECT_LT (qs::test::toDb (qs::test::amplitudeAt (low.data() + skip, n - skip, 1000.0, rate)), -30.0);
    EXPECT_GT (qs::test::toDb (qs::test::amplitudeAt (mid.data() + skip, n - skip, 1000.0, rate)), -1.0);
    EXPECT_LT (qs::test::toDb (qs::test::amplitudeAt (high.data() + skip, n - skip, 1000.0, rate)), -12.0);
}

TEST (ThreeBandCrossover, SplitsAreLimitedBelowHalfTheSampleRate)
{
    ThreeBandCrossover crossover;
    crossover.prepare (32000.0, 512);
    // Half the rate is 16000 Hz, so both requests are pulled down to 0.49 * 32000 = 15680 Hz and
    // coincide.
    crossover.setSplits (22000.0f, 22000.0f);
    EXPECT_FLOAT_EQ (crossover.getLowMidSplit(), 0.49f * 32000.0f);
    EXPECT_FLOAT_EQ (crossover.getMidHighSplit(), 0.49f * 32000.0f);
    const auto in = qs::test::makeSine (1000.0, 32000.0, 4096);
    std::vector<float> low (4096), mid (4096), high (4096);
    crossover.split (1, in.data(), low.data(), mid.data(), high.data(), 4096);
    EXPECT_TRUE (qs::test::allFinite (low.data(), 4096));
}
