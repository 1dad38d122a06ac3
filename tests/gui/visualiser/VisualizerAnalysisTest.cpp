/*
 * Checks the visualiser's analysis code against signals whose results can be worked out by hand:
 * spectrum levels, stereo position and correlation, the waveform's trigger point and the sample
 * ring. Each test builds its own input and objects, so no state passes between them. The spectrum
 * tests set the analyser's length first, because the output buffer is sized from the bin count
 * that follows from it.
 */
#include <gtest/gtest.h>

#include "gui/visualiser/SpectrumAnalyser.h"
#include "gui/visualiser/StereoAnalysis.h"
#include "gui/visualiser/VisualizerSampleRing.h"
#include "gui/visualiser/WaveformSync.h"
#include "support/SignalTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace qs::gui;

namespace
{
// Skips bin 0, so a constant offset cannot win, yet returns an index into the whole vector. The
// vector needs at least two bins; on a tie the lowest bin is returned.
int peakBin (const std::vector<float>& levels)
{
    return (int)(std::max_element (levels.begin() + 1, levels.end()) - levels.begin());
}
} // namespace

TEST (SpectrumAnalyser, SinePeaksInItsBinAtItsLevel)
{
    struct Case
    {
        double hz, rate;
        int length;
        float amplitude;
    };
    const Case cases[] = {{1000.0, 48000.0, 4096, 1.0f},
                          {1000.0, 44100.0, 2048, 0.5f},
                          {1000.0, 96000.0, 16384, 0.1f},
                          {50.0, 48000.0, 8192, 1.0f},
                          {15000.0, 48000.0, 512, 0.25f}};
    for (const auto& c : cases)
    {
        SpectrumAnalyser analyser;
        analyser.setLength (c.length);
        const auto sine = qs::test::makeSine (c.hz, c.rate, c.length, c.amplitude);
        std::vector<float> levels ((size_t)analyser.getBinCount());
        analyser.analyse (sine.data(), c.length, levels.data());
        // Bin spacing is rate / length, so the tone lies at hz * length / rate: 1000 * 4096 /
        // 48000 = 85.33 gives bin 85, and 50 * 8192 / 48000 = 8.53 gives bin 9. The second is
        // almost midway between bins, close to the window's greatest loss; 15 kHz at length 512
        // falls exactly on bin 160.
        const int expected = juce::roundToInt (c.hz * c.length / c.rate);
        EXPECT_EQ (peakBin (levels), expected) << c.hz << " Hz at " << c.rate << ", " << c.length;
        // Off a bin centre the Hann window loses at most 1.43 dB.
        const float db = 20.0f * std::log10 (c.amplitude);
        EXPECT_LE (levels[(size_t)expected], db + 0.05f);
        EXPECT_GE (levels[(size_t)expected], db - 1.45f);
    }
}

TEST (SpectrumAnalyser, BinCentredSineReadsItsAmplitudeAndShortInputIsPadded)
{
    SpectrumAnalyser analyser;
    analyser.setLength (4096);
    // 1171.875 Hz, exactly 100 periods in 4096 samples, so hardly any energy leaks away from the
    // peak and bin 300 can be held to less than -100 dB.
    const double hz = 100.0 * 48000.0 / 4096.0; // bin 100
    const auto sine = qs::test::makeSine (hz, 48000.0, 4096, 0.5f);
    std::vector<float> levels ((size_t)analyser.getBinCount());
    analyser.analyse (sine.data(), 4096, levels.data());
    EXPECT_NEAR (levels[100], 20.0f * std::log10 (0.5f), 0.02f);
    EXPECT_LT (levels[300], -100.0f);

    // A run shorter than the length still finds the tone.
    analyser.analyse (sine.data(), 1024, levels.data());
    // The 1024 samples hold 25 periods of the tone. The peak must stay at bin 100, because bins
    // are still counted for the full length of 4096.
    EXPECT_EQ (peakBin (levels), 100);
    const std::vector<float> silence (4096, 0.0f);
    analyser.analyse (silence.data(), 4096, levels.data());
    // Silence has to read exactly the floor, not the minus infinity that a plain logarithm of zero
    // would give.
    EXPECT_EQ (*std::max_element (levels.begin(), levels.end()), SpectrumAnalyser::floorDb);
}

TEST (SpectrumAnalyser, MidAndSideSeparateACentredAndAnOppositeTone)
{
    const int n = 4096;
    const auto centred = qs::test::makeSine (48000.0 * 40 / n, 48000.0, n, 0.5f);
    const auto opposite = qs::test::makeSine (48000.0 * 200 / n, 48000.0, n, 0.5f);
    std::vector<float> l ((size_t)n), r ((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        // The centred tone is equal in both channels and the other has opposite signs, so (l + r)
        // / 2 returns only the first and (l - r) / 2 only the second. Each comes back at amplitude
        // 0.5, about -6 dB, in its own bin, 40 or 200.
        l[(size_t)i] = centred[(size_t)i] + opposite[(size_t)i];
        r[(size_t)i] = centred[(size_t)i] - opposite[(size_t)i];
    }
    SpectrumAnalyser analyser;
    analyser.setLength (n);
    std::vector<float> mid ((size_t)analyser.getBinCount()), side ((size_t)analyser.getBinCount());
    analyser.analyseSum (l.data(), r.data(), 0.5f, 0.5f, n, mid.data());
    analyser.analyseSum (l.data(), r.data(), 0.5f, -0.5f, n, side.data());
    EXPECT_NEAR (mid[40], 20.0f * std::log10 (0.5f), 0.05f);
    EXPECT_LT (mid[200], -100.0f);
    EXPECT_NEAR (side[200], 20.0f * std::log10 (0.5f), 0.05f);
    EXPECT_LT (side[40], -100.0f);
}

TEST (StereoAnalysis, GoniometerPlacesMonoOnTheVerticalAndEachChannelOnItsDiagonal)
{
    struct Case
    {
        float l, r, x, y;
    };
    // 1/√2, from turning the left/right axes by 45 degrees: x = (r - l) * h and y = (l + r) * h.
    // Left alone at 1 lands at (-h, h), and full-scale mono reaches 2h = 1.414, beyond the unit
    // circle.
    const float h = 0.70710678f;
    const Case cases[] = {{1, 1, 0, 2 * h}, {-0.5f, -0.5f, 0, -h}, {1, 0, -h, h},
                          {0, 1, h, h},     {1, -1, -2 * h, 0},    {0, 0, 0, 0}};
    for (const auto& c : cases)
    {
        const auto p = stereo::goniometerPoint (c.l, c.r);
        EXPECT_NEAR (p.x, c.x, 1e-6f) << c.l << " " << c.r;
        EXPECT_NEAR (p.y, c.y, 1e-6f) << c.l << " " << c.r;
    }
}

TEST (StereoAnalysis, CorrelationOfKnownPairs)
{
    const int n = 4800;
    const auto sine = qs::test::makeSine (1000.0, 48000.0, n, 0.5f);
    // The 12 extra samples let the pointer start a quarter period in and still have n samples to
    // read.
    const auto cosine = qs::test::makeSine (1000.0, 48000.0, n + 12, 0.5f); // 12 samples = a quarter period
    const auto noiseA = qs::test::makeNoise (n, 0.5f, 1);
    const auto noiseB = qs::test::makeNoise (n, 0.5f, 2);
    std::vector<float> inverted (sine), silence ((size_t)n, 0.0f), scaled (sine);
    for (auto& v : inverted)
        v = -v;
    for (auto& v : scaled)
        v *= 0.1f;
    struct Case
    {
        const char* name;
        // Not owned: these point into the vectors above, which must outlive the table.
        const float *l, *r;
        float expected, tolerance;
    };
    // The result is normalised by level, so a copy at a tenth of the amplitude still correlates at
    // 1. A silent side would make that division 0 / 0, hence the zero tolerance: it must give
    // exactly 0.
    const Case cases[] = {{"mono", sine.data(), sine.data(), 1.0f, 1e-6f},
                          {"mono at different levels", sine.data(), scaled.data(), 1.0f, 1e-5f},
                          {"inverted", sine.data(), inverted.data(), -1.0f, 1e-6f},
                          {"quarter period apart", sine.data(), cosine.data() + 12, 0.0f, 0.02f},
                          {"independent noise", noiseA.data(), noiseB.data(), 0.0f, 0.05f},
                          {"one side silent", sine.data(), silence.data(), 0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR (stereo::correlation (c.l, c.r, n), c.expected, c.tolerance) << c.name;
    EXPECT_EQ (stereo::correlation (nullptr, sine.data(), n), 0.0f);
}

TEST (StereoAnalysis, PanPositionOfMagnitudes)
{
    // -1 is fully left, 0 the centre and +1 fully right.
    EXPECT_NEAR (stereo::panPosition (1.0f, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR (stereo::panPosition (1.0f, 0.0f), -1.0f, 1e-6f);
    EXPECT_NEAR (stereo::panPosition (0.0f, 0.3f), 1.0f, 1e-6f);
    EXPECT_NEAR (stereo::panPosition (-0.5f, 0.5f), 0.0f, 1e-6f); // phase does not move it
    EXPECT_GT (stereo::panPosition (0.5f, 1.0f), 0.0f);
    EXPECT_EQ (stereo::panPosition (0.0f, 0.0f), 0.0f);
}

TEST (WaveformSync, StartsAtTheNewestRisingZeroCrossingThatLeavesAWindow)
{
    struct Case
    {
        std::vector<float> samples;
        int window, expected;
    };
    // The latest possible start is size - window, or 0 when there are too few samples. The search
    // runs back from there by at most one window, and that latest start is the fallback. In the
    // last case it is 10 - 3 = 7, and the crossing at 1 is too far back to be used.
    const Case cases[] = {
        {{-1, 1, -1, 1, -1, 1, -1, 1}, 4, 3},   // crossings at 1, 3, 5, 7: 3 is the newest with 4 after
        {{1, 1, 1, 1, 1, 1, 1, 1}, 4, 4},       // none: the newest window
        {{1, 1, 1, -1, 0, 1, 1, 1}, 3, 4},      // to zero counts as rising
        {{1, -1, 1, 1}, 8, 0},                  // fewer samples than the window
        {{-1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 3, 7} // a crossing more than a window back is not searched
    };
    for (const auto& c : cases)
        EXPECT_EQ (waveformTriggerStart (c.samples.data(), (int)c.samples.size(), c.window), c.expected);
}

TEST (VisualizerSampleRing, KeepsTheNewestSamplesAndWhatCameSinceAReadPosition)
{
    VisualizerSampleRing ring;
    std::vector<float> l (20000), r (20000);
    for (int i = 0; i < 20000; ++i)
    {
        // Each value is its own index, negated on the right, so a read shows which samples came
        // back and whether the channels were swapped. A float holds whole numbers of this size
        // exactly.
        l[(size_t)i] = (float)i;
        r[(size_t)i] = (float)-i;
    }
    std::vector<float> outL (20000), outR (20000);
    EXPECT_EQ (ring.readNewest (outL.data(), outR.data(), 10), 0);

    // A push longer than half the ring keeps its newest half.
    ring.write (l.data(), r.data(), 20000);
    // The count advances by the samples kept, not by the 20000 offered.
    EXPECT_EQ (ring.getWrittenCount(), 16384u);
    ASSERT_EQ (ring.readNewest (outL.data(), outR.data(), 4), 4);
    EXPECT_EQ (outL[0], 19996.0f);
    EXPECT_EQ (outL[3], 19999.0f);
    EXPECT_EQ (outR[3], -19999.0f);

    std::uint64_t position = ring.getWrittenCount();
    ring.write (l.data(), r.data(), 100);
    ring.write (l.data() + 100, r.data() + 100, 50);
    // The position is also an output: the read moves it past what was returned, so the same call
    // below finds nothing new.
    ASSERT_EQ (ring.readSince (position, outL.data(), outR.data(), 1000), 150);
    EXPECT_EQ (outL[0], 0.0f);
    EXPECT_EQ (outL[149], 149.0f);
    EXPECT_EQ (position, ring.getWrittenCount());
    EXPECT_EQ (ring.readSince (position, outL.data(), outR.data(), 1000), 0);

    // Wrapping around the ring many times keeps the order.
    for (int k = 0; k < 10; ++k)
        ring.write (l.data() + 1000 * k, r.data() + 1000 * k, 5000);
    // The last push starts at 9000 and holds 5000 samples, so the newest value is 13999.
    ASSERT_EQ (ring.readNewest (outL.data(), outR.data(), 3), 3);
    EXPECT_EQ (outL[2], 13999.0f);
}

TEST (VisualizerSampleRing, NonFiniteSamplesBecomeZeroAndBadArgumentsWriteNothing)
{
    VisualizerSampleRing ring;
    const float l[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.5f};
    const float r[] = {-std::numeric_limits<float>::infinity(), 0.25f, 1.0e30f};
    ring.write (l, r, 3);
    ring.write (nullptr, r, 3);
    ring.write (l, r, 0);
    ring.write (l, r, -4);
    // Only the first write counts; the null pointer, the zero and the negative length leave the
    // count alone.
    EXPECT_EQ (ring.getWrittenCount(), 3u);
    float outL[3], outR[3];
    ASSERT_EQ (ring.readNewest (outL, outR, 3), 3);
    EXPECT_EQ (outL[0], 0.0f);
    EXPECT_EQ (outL[1], 0.0f);
    EXPECT_EQ (outL[2], 0.5f);
    EXPECT_EQ (outR[0], 0.0f);
    // Huge but finite values pass through unchanged; only NaN and infinities are replaced.
    EXPECT_EQ (outR[2], 1.0e30f);
    // Checked at compile time: on a platform where these atomics are not lock-free, a load or
    // store could take a hidden lock.
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free &&
                   std::atomic<float>::is_always_lock_free);
}
