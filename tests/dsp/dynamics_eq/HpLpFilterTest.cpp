/*
 * Drives the high-pass/low-pass filter with sines, constants and non-finite values and checks its
 * gain, its off state and the agreement of its processing paths. Filters are set up either through
 * parameterChanged or by writing the targets and the enable flag directly. Gain is measured from a
 * settled sine; path agreement is checked by running equally configured filters side by side and
 * comparing sample by sample.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/HpLpFilter.h"
#include "support/SignalTools.h"

#include <cmath>
#include <limits>

using qs::dsp::HpLpFilter;

namespace
{
// Filters one second of sine in place and measures its second half, so the onset, or what an
// earlier call left in the filter, has died away. The last block may be short: 48000 samples are
// 93 blocks of 512 and one of 384.
double gainDb (HpLpFilter& f, double frequency, double rate)
{
    const int n = (int)rate;
    auto l = qs::test::makeSine (frequency, rate, n);
    auto r = l;
    for (int start = 0; start < n; start += 512)
        f.processStereo (l.data() + start, r.data() + start, std::min (512, n - start));
    return qs::test::toDb (qs::test::amplitudeAt (l.data() + n / 2, n / 2, frequency, rate));
}
} // namespace

TEST (HpLpFilter, DefaultsLeaveTwentyHertzAndTwentyKilohertzFourthOrderEdges)
{
    HpLpFilter f;
    f.parameterChanged ("Enabled", 1.0f);
    f.prepare (48000.0, 1024, 2);
    // Q 0.707 per section gives -6 dB at each cutoff; the passband is flat.
    EXPECT_NEAR (gainDb (f, 20.0, 48000.0), -6.02, 0.1);
    EXPECT_NEAR (gainDb (f, 1000.0, 48000.0), 0.0, 0.01);
    // One octave below the cutoff, each second-order section passes 1/17 of the power, -12.3 dB;
    // two in series give -24.6 dB.
    EXPECT_NEAR (gainDb (f, 10.0, 48000.0), -24.6, 0.5);
}

TEST (HpLpFilter, ProcessSampleOfAnOffFilterReturnsItsInputExactly)
{
    HpLpFilter f;
    f.prepare (48000.0, 1024, 1);
    for (float x : {0.3f, -1.5f, 1e-20f})
        EXPECT_EQ (f.processSample (x), x);
    f.enableFade.enabled = true;
    EXPECT_EQ (f.processSample (std::nanf ("")), 0.0f);
}

TEST (HpLpFilter, ProcessSampleMatchesTheBlockPathForSteadySettings)
{
    HpLpFilter a, b;
    for (auto* f : {&a, &b})
    {
        f->hpfFreq.target = 200.0f;
        f->lpfFreq.target = 5000.0f;
        f->midGain.target = 6.0f;
        f->enableFade.enabled = true;
        f->prepare (48000.0, 1024, 1);
    }
    // The per-sample loop must read this buffer first, because processMono then overwrites it in
    // place.
    auto block = qs::test::makeSine (700.0, 48000.0, 1024);
    std::vector<float> single;
    for (float x : block)
        single.push_back (b.processSample (x));
    a.processMono (block.data(), 1024);
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR (block[(size_t)i], single[(size_t)i], 1e-6f);
}

TEST (HpLpFilter, NanInputSampleBecomesSilenceWithoutReset)
{
    HpLpFilter f;
    f.parameterChanged ("Enabled", 1.0f);
    f.parameterChanged ("HPFFreq", 100.0f);
    f.prepare (48000.0, 1024, 2);
    auto l = qs::test::makeSine (1000.0, 48000.0, 512);
    auto r = l;
    f.processStereo (l.data(), r.data(), 512);
    auto l2 = qs::test::makeSine (1000.0, 48000.0, 512);
    auto r2 = l2;
    l2[100] = std::nanf ("");
    f.processStereo (l2.data(), r2.data(), 512);
    EXPECT_TRUE (qs::test::allFinite (l2.data(), 512));
    EXPECT_TRUE (qs::test::allFinite (r2.data(), 512));
    // The right channel never saw the NaN and continues smoothly: no reset happened.
    EXPECT_GT (std::abs (r2[0]), 0.0f);
}

TEST (HpLpFilter, CutoffsStayStableAtLowSampleRates)
{
    HpLpFilter f;
    f.parameterChanged ("Enabled", 1.0f);
    // Nyquist is 11025 Hz here, so a 20 kHz low-pass edge lies above what this rate can represent.
    f.prepare (22050.0, 1024, 2);
    EXPECT_NEAR (gainDb (f, 1000.0, 22050.0), 0.0, 0.1);
}

// The delay's steady pair: a non-finite input on one side gives 0 there and leaves that side's
// states as they were, while the other side runs on exactly as its own processSteadySample.
TEST (HpLpFilter, SteadyPairRunMatchesEachSideAloneAlsoAroundNonFiniteInputs)
{
    HpLpFilter left, right, leftAlone, rightAlone;
    for (auto* f : {&left, &right, &leftAlone, &rightAlone})
    {
        // The two sides get different cutoffs, so settings or states swapped between them would
        // show up in the comparison.
        f->hpfFreq.target = f == &left || f == &leftAlone ? 200.0f : 20.0f;
        f->lpfFreq.target = f == &left || f == &leftAlone ? 5000.0f : 12000.0f;
        f->prepare (48000.0, 512, 1);
        f->reset();
        f->enableFade.enabled = true;
        f->processSample (0.0f); // the readers take their first step
        ASSERT_TRUE (f->beginSteadyRun());
    }
    ASSERT_TRUE (HpLpFilter::SteadyPairRun::bothOn (left, right));
    HpLpFilter::SteadyPairRun pair (left, right);
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 600; ++i)
    {
        float l = std::sin (0.05f * (float)i), r = std::cos (0.031f * (float)i);
        if (i == 100)
            l = std::numeric_limits<float>::quiet_NaN();
        if (i == 300)
            r = -inf;
        if (i == 400)
            l = r = inf;
        const auto [yl, yr] = pair.process (l, r);
        ASSERT_EQ (yl, leftAlone.processSteadySample (l)) << i;
        ASSERT_EQ (yr, rightAlone.processSteadySample (r)) << i;
    }
    // The pair is finished before left and right are stepped directly again. The 50 further
    // samples match exactly if both filters carry on from the same state as their lone twins.
    pair.finish();
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ (left.processSteadySample (0.5f), leftAlone.processSteadySample (0.5f));
        ASSERT_EQ (right.processSteadySample (0.5f), rightAlone.processSteadySample (0.5f));
    }
}
