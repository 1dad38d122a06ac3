/*
 * Compares the high-pass, low-pass and mid-peak filters with their design formulas, then compares
 * the faster run objects with the plain per-sample path. Gains are measured by sending a sine
 * through processChunk and reading its settled amplitude. The run objects work on a filter's
 * states and hand them back through store(), so those tests split the signal into blocks and
 * finish on processSample to prove that the states carried over.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/ToneFilterSections.h"
#include "support/SignalTools.h"

#include <array>
#include <cmath>

using qs::dsp::ToneFilterSections;

namespace
{
// Sends one second of sine through in place, in chunks no longer than the 512 samples given to
// prepare. At 44100 Hz the last chunk is 44100 - 86 * 512 = 68 samples. The second half alone is
// measured, after the transient, and the filter keeps its state afterwards.
double measureGainDb (ToneFilterSections& f, double frequency, double rate)
{
    const int n = (int)rate;
    auto x = qs::test::makeSine (frequency, rate, n);
    for (int start = 0; start < n; start += 512)
    {
        float* channels[] = {x.data() + start};
        f.processChunk (channels, 1, std::min (512, n - start));
    }
    const int skip = n / 2;
    return qs::test::toDb (qs::test::amplitudeAt (x.data() + skip, n - skip, frequency, rate));
}

// Magnitude of two cascaded second-order sections designed by the bilinear transform.
double expectedDb (double f, double cutoff, double q, double rate, bool highPass)
{
    // The tangents account for the frequency warping of the bilinear transform. At the cutoff w is
    // 1 and a section's gain equals q, so q = 2 gives 4 for the pair, about +12 dB.
    const double w = std::tan (M_PI * f / rate) / std::tan (M_PI * cutoff / rate);
    const double denom = std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (w / q) * (w / q));
    const double section = (highPass ? w * w : 1.0) / denom;
    return 2.0 * qs::test::toDb (section);
}

// One design and one probe frequency; probeHighPass tells which of the two cutoffs the probe is
// aimed at.
struct FilterCase
{
    double rate, highPass, lowPass, q, probe;
    bool probeHighPass;
};
} // namespace

TEST (ToneFilterSections, MagnitudesMatchTheDesignAtCutoffAndInTheStopBand)
{
    const FilterCase cases[] = {
        {48000.0, 500.0, 20000.0, 0.707, 500.0, true}, // -6 dB at the high-pass cutoff
        {48000.0, 500.0, 20000.0, 0.707, 250.0, true}, // one octave below: about -24 dB
        {48000.0, 500.0, 20000.0, 0.707, 125.0, true},
        {48000.0, 20.0, 2000.0, 0.707, 2000.0, false},
        {48000.0, 20.0, 2000.0, 0.707, 8000.0, false},
        {44100.0, 20.0, 1000.0, 2.0, 1000.0, false}, // resonance: +12 dB at cutoff
        {96000.0, 2000.0, 20000.0, 0.5, 1000.0, true},
    };
    for (const auto& c : cases)
    {
        ToneFilterSections f;
        f.prepare (c.rate, 512, 1);
        f.setHighLow ((float)c.highPass, (float)c.lowPass, (float)c.q);
        // A peak of 0 dB leaves the high-pass and low-pass as the sole influence on the
        // measurement.
        f.setMidPeak (1000.0f, (float)c.q, 0.0f);
        const double cutoff = c.probeHighPass ? c.highPass : c.lowPass;
        // The filters act in series, so the one not being probed still adds its own decibels.
        // Leaving it out could exceed the 0.05 dB tolerance.
        const double other = c.probeHighPass ? expectedDb (c.probe, c.lowPass, c.q, c.rate, false)
                                             : expectedDb (c.probe, c.highPass, c.q, c.rate, true);
        const double expected = expectedDb (c.probe, cutoff, c.q, c.rate, c.probeHighPass) + other;
        EXPECT_NEAR (measureGainDb (f, c.probe, c.rate), expected, 0.05) << c.probe << " Hz at " << c.rate;
    }
}

TEST (ToneFilterSections, MidPeakGivesItsGainAtItsFrequencyAndIsNeutralAtZero)
{
    ToneFilterSections f;
    f.prepare (48000.0, 512, 1);
    f.setHighLow (20.0f, 20000.0f, 0.707f);
    f.setMidPeak (1000.0f, 1.0f, 12.0f);
    EXPECT_NEAR (measureGainDb (f, 1000.0, 48000.0), 12.0, 0.05);

    f.setMidPeak (1000.0f, 0.707f, 0.0f);
    const auto& p = f.getPeakCoefficients();
    // With b0 = 1 and the other numerator terms equal to the denominator's, the section cancels to
    // a gain of exactly one. Exact comparison is intended here.
    EXPECT_EQ (p.b0, 1.0f);
    EXPECT_EQ (p.b1, p.a1);
    EXPECT_EQ (p.b2, p.a2);
}

TEST (ToneFilterSections, CutoffsAreLimitedBelowHalfALowSampleRate)
{
    ToneFilterSections f;
    f.prepare (32000.0, 512, 2);
    // Both cutoffs land on 15680 Hz, just under half the rate of 16000 Hz, where a tone of 15000
    // Hz then checks that the output stays finite and bounded.
    f.setHighLow (20000.0f, 20000.0f, 0.707f);
    EXPECT_FLOAT_EQ (f.getLowPassCutoff(), 0.49f * 32000.0f);
    EXPECT_FLOAT_EQ (f.getHighPassCutoff(), 0.49f * 32000.0f);
    auto l = qs::test::makeSine (15000.0, 32000.0, 32000);
    auto r = l;
    float* channels[] = {l.data(), r.data()};
    f.processChunk (channels, 2, 32000);
    EXPECT_TRUE (qs::test::allFinite (l.data(), 32000));
    EXPECT_LT (qs::test::peakOf (l.data() + 16000, 16000), 2.0f);
}

// The run with the states in locals gives processSample's samples and leaves the same states.
TEST (ToneFilterSections, Channel0RunMatchesProcessSample)
{
    // The sets are a neutral design, a resonant one with a boost, and one whose high-pass lies
    // above its low-pass with a high q and a deep cut.
    for (const auto& [hp, lp, q, mid, gain] : {std::array<float, 5>{20.0f, 20000.0f, 0.707f, 1000.0f, 0.0f},
                                               std::array<float, 5>{300.0f, 3000.0f, 4.0f, 1200.0f, 9.0f},
                                               std::array<float, 5>{5000.0f, 900.0f, 10.0f, 50.0f, -18.0f}})
    {
        ToneFilterSections a, b;
        for (auto* f : {&a, &b})
        {
            f->prepare (48000.0, 512, 1);
            f->setHighLow (hp, lp, q);
            f->setMidPeak (mid, q, gain);
        }
        auto x = qs::test::makeSine (440.0, 48000.0, 3000);
        // Repeatable noise from -0.5 up to just below 0.5 is added, so a failing sample comes back
        // on the next run.
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += (float)((i * 7919u) % 101u) / 101.0f - 0.5f;
        for (int block = 0; block < 3; ++block)
        {
            // A new run per block has to pick up what the last one stored, while filter a goes on
            // without a break.
            ToneFilterSections::Channel0Run run (b);
            for (int i = 0; i < 1000; ++i)
            {
                const float in = x[(size_t)(block * 1000 + i)];
                // Equality is exact, so reordering the arithmetic in one path alone can break
                // this.
                ASSERT_EQ (run.process (in), a.processSample (in)) << hp << " " << block << " " << i;
            }
            // Without this, the next run would start from the states b had before the block.
            run.store();
        }
        // The stored states carry on exactly where the plain path is.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (b.processSample (0.25f), a.processSample (0.25f));
    }
}

// Two filters of different designs side by side: each lane gives its filter's processSample.
TEST (ToneFilterSections, PairRunMatchesEachFilterAlone)
{
    // The two designs differ, so swapped lanes or shared coefficients would show at once.
    ToneFilterSections leftAlone, rightAlone, left, right;
    for (auto* f : {&leftAlone, &left})
    {
        f->prepare (48000.0, 512, 1);
        f->setHighLow (300.0f, 3000.0f, 4.0f);
        f->setMidPeak (1200.0f, 4.0f, 9.0f);
    }
    for (auto* f : {&rightAlone, &right})
    {
        f->prepare (48000.0, 512, 1);
        f->setHighLow (20.0f, 20000.0f, 0.707f);
        f->setMidPeak (1000.0f, 0.707f, 0.0f);
    }
    for (int block = 0; block < 3; ++block)
    {
        ToneFilterSections::PairRun run (left, right);
        for (int i = 0; i < 1000; ++i)
        {
            // The largest product, 2999 * 104729 on the next line, is about 314 million and still
            // fits an int. The different moduli give the lanes different signals.
            const float l = (float)(((block * 1000 + i) * 7919) % 101) / 101.0f - 0.5f;
            const float r = (float)(((block * 1000 + i) * 104729) % 89) / 89.0f - 0.5f;
            const auto y = run.process (ToneFilterSections::PairRun::lanes (l, r));
            ASSERT_EQ (y[0], leftAlone.processSample (l)) << block << " " << i;
            ASSERT_EQ (y[1], rightAlone.processSample (r)) << block << " " << i;
        }
        run.store();
    }
    for (int i = 0; i < 100; ++i)
    {
        // Opposite inputs after the last store show that each filter got its own lane's states
        // back.
        ASSERT_EQ (left.processSample (0.25f), leftAlone.processSample (0.25f));
        ASSERT_EQ (right.processSample (-0.25f), rightAlone.processSample (-0.25f));
    }
}
