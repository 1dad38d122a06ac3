/*
 * Checks how band powers are split into peaks, how values are smoothed across bands, and how a
 * peak's bands are shifted in frequency. Peak analysis reads the bands of a configured engine and
 * fills a list of peaks; a shift voice then takes that list and works out an output frequency for
 * the bands of each peak. BandFixture writes chosen powers straight into the engine, so no audio
 * is needed. The expected values are worked out by hand or by a plain reference in double.
 */
#include "dsp/pitch/SpectralPeaks.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace qs::dsp::spectral;

namespace
{
// An engine whose channel 0 band amplitudes spell out a power array (others stay zero).
struct BandFixture
{
    // Takes no more powers than the engine has bands. Each goes in as its square root in the real
    // part, so that squaring the amplitude gives the power back. Smoothing is turned off to keep
    // neighbouring powers from blending, and numBands is cut down after prepare so that prepare
    // cannot overwrite it.
    explicit BandFixture (const std::vector<float>& powers)
    {
        engine.configure (1, 48000.0, {});
        std::fill (engine.bandReOf (0), engine.bandReOf (0) + engine.numBands, 0.0f);
        for (size_t b = 0; b < powers.size(); ++b)
            engine.bandReOf (0)[b] = std::sqrt (powers[b]);
        analysis.smoothingPercent = 0.0f;
        analysis.prepare (engine);
        analysis.numBands = (int)powers.size(); // only the bands spelled out
        analysis.analyse (engine);
    }
    SpectralEngine engine;
    PeakAnalysis analysis;
};
} // namespace

TEST (SpectralPeaks, BandsArePartitionedIntoPeaksAroundEachMaximum)
{
    struct Case
    {
        const char* name;
        std::vector<float> power;
        // The end is exclusive: a peak ends where the next one starts, so the peaks cover the
        // bands without gaps.
        std::vector<std::array<int, 3>> peaks; // start, end, max
    };
    // Of two equal maxima the later one counts, as in the second row, where band 2 wins over band
    // 1. A valley goes with its stronger neighbour: in the third row band 3 lies between 2 and 3
    // and joins the right peak, while in the fourth band 2 lies between 4 and 2 and stays with the
    // left.
    const std::vector<Case> cases{
        {"rising only", {1, 2, 3, 4}, {{0, 4, 3}}},
        {"equal maxima climb together", {1, 5, 5, 1}, {{0, 4, 2}}},
        {"valley joins the higher next peak", {1, 4, 2, 1, 3, 1}, {{0, 3, 1}, {3, 6, 4}}},
        {"valley closes the left peak", {1, 4, 1, 2, 1}, {{0, 3, 1}, {3, 5, 3}}},
    };
    for (const auto& c : cases)
    {
        BandFixture f (c.power);
        ASSERT_EQ (f.analysis.numPeaks, (int)c.peaks.size()) << c.name;
        for (size_t i = 0; i < c.peaks.size(); ++i)
        {
            const auto& p = f.analysis.peaks[i];
            EXPECT_EQ (p.startBand, c.peaks[i][0]) << c.name << " peak " << i;
            EXPECT_EQ (p.endBand, c.peaks[i][1]) << c.name << " peak " << i;
            EXPECT_EQ (p.maxBand, c.peaks[i][2]) << c.name << " peak " << i;
        }
    }
}

TEST (SpectralPeaks, SmoothingRunsBackwardThenForwardAndWidthZeroChangesNothing)
{
    std::vector<float> v{0, 0, 1, 0, 0};
    auto same = v;
    smoothAcrossBands (same.data(), 5, 0.0f);
    EXPECT_EQ (same, v);
    smoothAcrossBands (v.data(), 5, 1.0f); // coefficient 1/2
    // The backward pass gives 0.125, 0.25, 0.5, 0, 0. The forward pass starts from the 0.125 it
    // ended on and moves halfway to each value: 0.125 + (0.25 - 0.125) / 2 = 0.1875, then 0.34375,
    // and halves from there.
    const std::vector<float> expected{0.125f, 0.1875f, 0.34375f, 0.171875f, 0.0859375f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (v[i], expected[i]) << i;
}

// Against the two one-pole passes in double, at lengths around the four bands taken together and
// at light and heavy widths, on signed values spanning a wide range: within a few float roundings
// of the largest value.
TEST (SpectralPeaks, SmoothingMatchesTheTwoPassesInDoubleAtEveryLength)
{
    std::vector<float> source (64);
    // The magnitudes run through seven powers of ten, from 0.001 to 1000, and the sine supplies
    // the signs.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (float)(std::sin (0.7 * (double)i) * std::pow (10.0, (double)(i % 7) - 3.0));
    for (const float width : {0.2f, 1.0f, 20.0f})
        for (int count = 2; count <= 40; ++count)
        {
            std::vector<float> v (source.begin(), source.begin() + count);
            std::vector<double> reference (v.begin(), v.end());
            const double c = 1.0 / (width + 1.0);
            double a = reference[(size_t)count - 1];
            for (int i = count - 2; i >= 0; --i)
                reference[(size_t)i] = a += (reference[(size_t)i] - a) * c;
            // Carries on with the a that the backward pass left, which equals band 0, so the first
            // step changes nothing.
            for (int i = 0; i < count; ++i)
                reference[(size_t)i] = a += (reference[(size_t)i] - a) * c;
            // Taken before smoothing, which overwrites v, so the tolerance scales with the largest
            // input value.
            float peak = 0.0f;
            for (const float x : v)
                peak = std::max (peak, std::abs (x));
            smoothAcrossBands (v.data(), count, width);
            for (int i = 0; i < count; ++i)
                ASSERT_NEAR (v[(size_t)i], reference[(size_t)i], 1e-6 * peak)
                    << "width " << width << ", count " << count << ", band " << i;
        }
}

TEST (SpectralPeaks, ShiftAdvancesThePhasorAndMovesTheOutputFrequency)
{
    std::vector<float> re{1, 1, 1}, im{0, 0, 0}, out (3, 0.0f);
    const std::vector<float> freq{100, 110, 120};
    Peak peak{0, 3, 1, 1.0f, 110.0f};
    // No shift means no turn: the phasors stay on the real axis at the gain of 0.5 and the output
    // frequencies equal the input ones.
    peak.applyShift (0.0f, 0.5f, 0.01f, freq.data(), re.data(), im.data(), out.data());
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_FLOAT_EQ (re[(size_t)b], 0.5f);
        EXPECT_FLOAT_EQ (im[(size_t)b], 0.0f);
        EXPECT_FLOAT_EQ (out[(size_t)b], freq[(size_t)b]);
    }
    // A quarter turn; a zero phasor restarts at (gain, 0) before turning.
    std::vector<float> zeroRe (3, 0.0f), zeroIm (3, 0.0f);
    // The angle is shift times the third argument: 50 * pi / 100 is a quarter turn. This first
    // call only sets the zero phasors to (1, 0); the second turns them to (0, 1). The output
    // frequency is the band's own plus the shift, 120 + 50 = 170.
    peak.applyShift (50.0f, 1.0f, 3.14159265f / 100.0f, freq.data(), zeroRe.data(), zeroIm.data(),
                     out.data());
    EXPECT_FLOAT_EQ (zeroRe[0], 1.0f);
    peak.applyShift (50.0f, 1.0f, 3.14159265f / 100.0f, freq.data(), zeroRe.data(), zeroIm.data(),
                     out.data());
    EXPECT_NEAR (zeroRe[2], 0.0f, 1e-6f);
    EXPECT_NEAR (zeroIm[2], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ (out[2], 170.0f);
}

TEST (SpectralPeaks, LimitedShiftTransposesBelowTheLimitAndKeepsTheTop)
{
    SpectralEngine engine;
    engine.configure (1, 48000.0, {});
    PeakAnalysis analysis;
    analysis.prepare (engine);
    ShiftVoice voice;
    voice.prepare (engine);
    struct Case
    {
        float frequency, semitones, expected;
    };
    // Limit 8000 Hz: h = 8000 / sqrt 2 (about 5657 Hz) and M = 24000 Hz for an octave up.
    const float h = 8000.0f / std::sqrt (2.0f), top = 24000.0f;
    // Up to h the octave simply doubles the frequency. Above it a straight line runs from h, which
    // goes to 2h, to the top, which stays where it is. So 12000 Hz lands near 15701 Hz instead of
    // at 24000 Hz. No shift leaves 3000 Hz alone.
    const std::vector<Case> cases{{1000.0f, 12.0f, 2000.0f},
                                  {12000.0f, 12.0f, (12000.0f - h) * (top - 2.0f * h) / (top - h) + 2.0f * h},
                                  {3000.0f, 0.0f, 3000.0f}};
    for (const auto& c : cases)
    {
        analysis.numPeaks = 1;
        // Writes the result of an analysis by hand: one peak covering only band 10. The peak and
        // its band get the same frequency, so the band has no offset within the peak.
        analysis.peaks[0] = {10, 11, 10, 1.0f, c.frequency};
        analysis.frequency[10] = c.frequency;
        voice.shiftPeaksLimited (engine, analysis, c.semitones, 8000.0f, nullptr, 0.0f);
        EXPECT_NEAR (voice.outputFrequency[10], c.expected, 0.05f) << c.frequency;
    }
}
