/*
 * Feeds known sines and constant levels through a MultibandCompressor that has no parameter tree,
 * and compares the result with values worked out by hand or by formula. Settings arrive through
 * parameterChanged, either on the whole effect or, through set, on one inner compressor. Fixture
 * starts with inner compressors that change nothing, so a deviation in a test comes from the
 * crossover or from the settings that test adds. Processing is in place: the buffers handed to
 * processStereo hold the output afterwards, which is why tests keep a copy or a known amplitude
 * for comparison.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "support/SignalTools.h"

#include <cmath>

using qs::dsp::MultibandCompressor;

namespace
{
constexpr double rate = 48000.0;

// Sets a parameter of one inner compressor of an unbound effect (its identifiers are the bare suffixes).
void set (MultibandCompressor& c, int band, const juce::String& suffix, float value)
{
    c.getCompressor (band).parameterChanged (suffix, value);
}

// A compressor that leaves its band alone: ratio 1, no makeup, fully wet, width 1.
void makeTransparent (MultibandCompressor& c, int band)
{
    set (c, band, "Ratio", 1.0f);
    set (c, band, "AutoMakeup", 0.0f);
    set (c, band, "Makeup", 0.0f);
    set (c, band, "ParallelMix", 0.0f);
}

// Makes the four inner compressors neutral before the effect is enabled and prepared. A test that
// wants compression or makeup has to set it afterwards, as the constructor would overwrite earlier
// values.
struct Fixture
{
    explicit Fixture (bool threeBand)
    {
        for (int band = 0; band < 4; ++band)
            makeTransparent (compressor, band);
        compressor.parameterChanged ("Mode", threeBand ? 1.0f : 0.0f);
        compressor.parameterChanged ("Enabled", 1.0f);
        compressor.prepare (rate, 1024);
    }

    // Gain in dB of a sine through the effect, both channels.
    double gainAt (double frequency)
    {
        // One second is rendered in 100 blocks of 480, within the prepared 1024, and the first
        // half is discarded so that the start-up of filters and gains does not count. The measured
        // 24000 samples hold whole periods of any frequency that is a multiple of 2 Hz, for
        // example 15 periods at 30 Hz.
        const int n = 48000;
        auto l = qs::test::makeSine (frequency, rate, n, 0.25f);
        auto r = l;
        for (int start = 0; start < n; start += 480)
            compressor.processStereo (l.data() + start, r.data() + start, 480);
        const int skip = 24000;
        return qs::test::toDb (qs::test::amplitudeAt (l.data() + skip, n - skip, frequency, rate) / 0.25);
    }

    MultibandCompressor compressor;
};

// Magnitude of a second-order Butterworth high-pass at 20 Hz after the bilinear transform; the two
// tangents carry its frequency warping. At 20 Hz w is 1 and the result is 1 / sqrt(2), or -3 dB;
// at 30 Hz w is about 1.5, which gives about -0.8 dB; at 60 Hz only about -0.05 dB is left.
double highPass20Db (double f)
{
    const double w = std::tan (M_PI * f / rate) / std::tan (M_PI * 20.0 / rate);
    return qs::test::toDb (w * w / std::sqrt ((1 - w * w) * (1 - w * w) + 2 * w * w));
}
} // namespace

TEST (MultibandCompressor, RatioOneInSingleBandModeLeavesTheSignalAlone)
{
    Fixture f (false);
    // Different tones and levels on the two channels would expose a swap or a mix of left and
    // right. The single call of 4096 frames is also longer than the 1024 given to prepare.
    auto l = qs::test::makeSine (440.0, rate, 4096, 0.9f);
    auto r = qs::test::makeSine (660.0, rate, 4096, 0.5f);
    const auto inL = l, inR = r;
    f.compressor.processStereo (l.data(), r.data(), 4096);
    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_NEAR (l[(size_t)i], inL[(size_t)i], 1e-6f);
        ASSERT_NEAR (r[(size_t)i], inR[(size_t)i], 1e-6f);
    }
}

TEST (MultibandCompressor, ThreeBandsAtRatioOneAreFlatApartFromTheTwentyHertzHighPass)
{
    for (double frequency : {30.0, 60.0, 200.0, 1000.0, 3000.0, 8000.0, 15000.0})
    {
        // A new fixture for each frequency keeps the filter state of one sine out of the next
        // measurement.
        Fixture f (true);
        EXPECT_NEAR (f.gainAt (frequency), highPass20Db (frequency), 0.05) << frequency << " Hz";
    }
}

TEST (MultibandCompressor, SoloPassesOnlyTheSoloedBandsWithTheirGains)
{
    {
        Fixture f (true);
        f.compressor.parameterChanged ("MidSolo", 1.0f);
        f.compressor.parameterChanged ("LowOutput", 12.0f); // not soloed: muted whatever its gain
        EXPECT_NEAR (f.gainAt (1000.0), 0.0, 0.5);
        // The muted bands are not perfectly silent at these frequencies, because the slope of the
        // soloed band still lets a little through. The limits therefore ask for strong attenuation
        // and not for zero.
        EXPECT_LT (f.gainAt (60.0), -30.0);
        EXPECT_LT (f.gainAt (12000.0), -30.0);
    }
    {
        Fixture f (true);
        f.compressor.parameterChanged ("LowSolo", 1.0f);
        f.compressor.parameterChanged ("HighSolo", 1.0f);
        f.compressor.parameterChanged ("HighOutput", -6.0f);
        EXPECT_NEAR (f.gainAt (60.0), highPass20Db (60.0), 0.3);
        EXPECT_NEAR (f.gainAt (12000.0), -6.0, 0.3);
        EXPECT_LT (f.gainAt (1000.0), -25.0);
    }
    {
        Fixture f (true);
        // Without a solo, an output of -100 dB mutes the band by itself; what remains at 1 kHz is
        // the overlap of its neighbours.
        f.compressor.parameterChanged ("MidOutput", -100.0f);
        EXPECT_LT (f.gainAt (1000.0), -25.0);
    }
}

TEST (MultibandCompressor, AutoMakeupRaisesQuietSignalsByTheComputedAmount)
{
    Fixture f (false);
    const int m = MultibandCompressor::master;
    set (f.compressor, m, "Threshold", -20.0f);
    set (f.compressor, m, "Ratio", 4.0f);
    set (f.compressor, m, "Knee", 6.0f);
    set (f.compressor, m, "AutoMakeup", 1.0f);
    f.compressor.prepare (rate, 1024);
    const int n = 24000;
    auto l = qs::test::makeSine (1000.0, rate, n, 0.001f); // -60 dBFS: far below the knee
    auto r = l;
    for (int start = 0; start < n; start += 500)
        f.compressor.processStereo (l.data() + start, r.data() + start, 500);
    const double gain = qs::test::amplitudeAt (l.data() + 12000, 12000, 1000.0, rate) / 0.001;
    // At this level no gain reduction acts, so the measured gain is the automatic makeup alone.
    EXPECT_NEAR (qs::test::toDb (gain), 2.4375, 0.01);
}

TEST (MultibandCompressor, CompressesALoudSignalTowardsTheRatio)
{
    Fixture f (false);
    const int m = MultibandCompressor::master;
    set (f.compressor, m, "Threshold", -30.0f);
    set (f.compressor, m, "Ratio", 4.0f);
    set (f.compressor, m, "Knee", 0.0f);
    set (f.compressor, m, "PeakRms", 0.0f);
    set (f.compressor, m, "Release", 1000.0f);
    // A -12 dBFS sine, 18 dB over the threshold, is reduced by about 18 * (1 - 1/4) = 13.5 dB.
    EXPECT_NEAR (f.gainAt (1000.0), -13.5, 1.0);
}

TEST (MultibandCompressor, SplitsAreLimitedBelowHalfTheSampleRate)
{
    MultibandCompressor c;
    c.parameterChanged ("Mode", 1.0f);
    c.parameterChanged ("Enabled", 1.0f);
    // Both splits lie above 16 kHz, half of the rate used here, and they arrive before prepare has
    // told the effect that rate. The limit has to be applied when the rate becomes known.
    c.parameterChanged ("LowMidSplit", 22000.0f);
    c.parameterChanged ("MidHighSplit", 22000.0f);
    c.prepare (32000.0, 512);
    auto l = qs::test::makeSine (1000.0, 32000.0, 4096, 0.5f);
    auto r = l;
    c.processStereo (l.data(), r.data(), 4096);
    EXPECT_TRUE (qs::test::allFinite (l.data(), 4096));
    // Silence would pass the finite check too, so the settled second half must also carry a
    // signal.
    EXPECT_GT (qs::test::peakOf (l.data() + 2048, 2048), 0.1f);
}

TEST (MultibandCompressor, LevelAccessorsReportInDecibels)
{
    Fixture f (true);
    // Nothing has been processed yet, so these are the floors of the readout, and they differ
    // between the modes: -96 dB with three bands, -100 dB with one.
    EXPECT_FLOAT_EQ (f.compressor.getInputLevelDb(), -96.0f); // silent input in three-band mode
    f.compressor.parameterChanged ("Mode", 0.0f);
    EXPECT_FLOAT_EQ (f.compressor.getInputLevelDb(), -100.0f);
    // Unequal constant channels show that the louder one is reported: 0.5 is about -6.02 dB, while
    // 0.25 would be about -12.04 dB.
    std::vector<float> l (256, 0.5f), r (256, 0.25f);
    f.compressor.processStereo (l.data(), r.data(), 256);
    EXPECT_NEAR (f.compressor.getInputLevelDb(), qs::test::toDb (0.5), 1e-4);
    EXPECT_NEAR (f.compressor.getBandInputLevelDb (MultibandCompressor::master), qs::test::toDb (0.5), 1e-4);
    EXPECT_TRUE (f.compressor.isEnabled());
}

TEST (MultibandCompressor, BlockPeaksAreMeasuredInBothModesWhenWanted)
{
    for (bool threeBand : {false, true})
    {
        Fixture f (threeBand);
        f.compressor.meteringWanted = true;
        auto l = qs::test::makeSine (1000.0, rate, 1024, 0.5f);
        auto r = l;
        f.compressor.processStereo (l.data(), r.data(), 1024);
        EXPECT_NEAR (f.compressor.inputPeak, 0.5f, 1e-3f) << threeBand;
        // The crossover shifts phases, so no fixed output peak is known in advance; the meter is
        // compared with the largest sample actually left in the two buffers.
        EXPECT_FLOAT_EQ (f.compressor.outputPeak,
                         std::max (qs::test::peakOf (l.data(), 1024), qs::test::peakOf (r.data(), 1024)))
            << threeBand;
    }
}

TEST (MultibandCompressor, FadeRestartDipsToTheDrySignalAndBack)
{
    Fixture f (false);
    set (f.compressor, MultibandCompressor::master, "Makeup", 12.0f); // ratio 1: a plain +12 dB
    f.compressor.prepare (rate, 1024);
    std::vector<float> l (1024, 0.1f), r (1024, 0.1f);
    f.compressor.processStereo (l.data(), r.data(), 1024);
    // 12 dB is a factor of about 3.98, so the wet level is about 0.398 against a dry 0.1.
    const float wet = 0.1f * std::pow (10.0f, 12.0f / 20.0f);
    EXPECT_NEAR (l[1000], wet, 1e-4f);

    f.compressor.requestFadeRestart();
    // The previous call left the amplified signal in the buffers; without the refill the dry level
    // would be 0.398 and the dip would miss 0.1.
    std::fill (l.begin(), l.end(), 0.1f);
    std::fill (r.begin(), r.end(), 0.1f);
    f.compressor.processStereo (l.data(), r.data(), 1024);
    EXPECT_NEAR (l[255], 0.1f, 0.01f); // faded out to the dry input
    EXPECT_NEAR (l[1000], wet, 1e-4f); // and back in
}
