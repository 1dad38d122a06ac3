/*
 * Tests the graphic EQ through its seeds, values from -1 to 1 per band that are multiplied by the
 * strength in dB to give the band gains. The fixture binds an EQ to a parameter tree, and the
 * tests then set seeds directly, from text, by resampling to another band count or by matching an
 * impulse response. The results are read back as seeds, as a computed response or as gains
 * measured on rendered audio. Audio needs prepare first; seeds and parameters may change
 * afterwards. The end of the code also registers an EQ with a random curve for the generic effect
 * checks.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/GraphicEQ.h"
#include "dsp/dynamics_eq/GraphicEqLayouts.h"
#include "support/AudioHeaders.h"
#include "support/EffectRender.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/WavFiles.h"

#include <limits>
#include <random>

using qs::dsp::GraphicEQ;

namespace
{
constexpr double rate = 48000.0;
constexpr int band1k = 17; // 1000 Hz in the 31-band layout

class GraphicEqTest : public ::testing::Test
{
protected:
    // Enables the EQ before binding it. The two prefixes differ: strength and Q are found under
    // geq1, the on switch under eq1.
    GraphicEqTest()
    {
        holder.setValue ("eq1Enabled", 1.0f);
        eq.setState (&holder.tree(), "geq1", "eq1");
    }

    // Returns a copy, so that a test can compare it after the EQ's own values have changed.
    std::vector<float> seeds() const
    {
        return {eq.getBandSeedValues(), eq.getBandSeedValues() + eq.getBandCount()};
    }

    void setSeeds (const std::vector<float>& values)
    {
        eq.copyBandSeedsFrom (values.data(), (int)values.size());
    }

    // Writes the binary seed format: an optional count, then the floats, in JUCE's own base 64
    // form. The count is independent of the number of values, which lets tests build texts that
    // contradict themselves.
    static juce::String seedText (int count, const std::vector<float>& values, bool withCount = true)
    {
        juce::MemoryOutputStream out;
        if (withCount)
            out.writeInt (count);
        for (float v : values)
            out.writeFloat (v);
        return out.getMemoryBlock().toBase64Encoding();
    }

    // The curve of n values read at position p, as the layouts carry a curve over.
    static float curveAt (const std::vector<float>& v, float p)
    {
        // Linear interpolation: p = 2.25 reads 0.75 * v[2] + 0.25 * v[3]. The last index has no
        // right neighbour, so it returns the last value instead of reading past the end. p must
        // not be negative.
        const int i = (int)p;
        return i < (int)v.size() - 1
                   ? (1.0f - (p - (float)i)) * v[(size_t)i] + (p - (float)i) * v[(size_t)i + 1]
                   : v.back();
    }

    // The order of these members matters: smoothing is switched off before the EQ is built, and
    // the tree that the EQ points to is destroyed after it.
    qs::test::ScopedControlSmoothing immediateChanges{0.0f};
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    GraphicEQ eq;
};

// The same seed number gives the same curve again, so a failure can be repeated.
std::vector<float> randomSeeds (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v ((size_t)n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}
} // namespace

TEST_F (GraphicEqTest, BandCentreGainIsStrengthTimesSeedAndTheRenderFollowsTheCurve)
{
    std::vector<float> curve (31, 0.0f);
    curve[band1k] = 0.5f;
    setSeeds (curve);
    eq.prepare (rate, 1024);
    EXPECT_NEAR (qs::test::measuredGainsDb (eq, {1000.0}, rate)[0], 6.0, 0.01); // strength 12 x 0.5
    EXPECT_NEAR (eq.getResponseDbAt (1000.0f), 6.0f, 0.001f);

    // Changed after prepare on purpose: the new strength, Q and seeds have to reach the running
    // filters without another prepare.
    holder.setValue ("geq1Strength", 9.0f);
    holder.setValue ("geq1Q", 3.0f);
    setSeeds (randomSeeds (31, 3));
    // Some probes lie between band centres, where the response is the sum of several neighbouring
    // bands.
    const std::vector<double> probes{52.0, 200.0, 1000.0, 2996.0, 7000.0, 15000.0};
    const auto measured = qs::test::measuredGainsDb (eq, probes, rate);
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_NEAR (measured[i], eq.getResponseDbAt ((float)probes[i]), 0.05) << probes[i] << " Hz";
}

TEST_F (GraphicEqTest, ZeroStrengthPassesTheSignalUnchangedAfterTheFade)
{
    setSeeds (randomSeeds (31, 5));
    eq.prepare (rate, 1024);
    // Renders with the curve active first, so that the change to zero strength has something to
    // fade from.
    qs::test::measuredGainsDb (eq, {1000.0}, rate);

    holder.setValue ("geq1Strength", 0.0f);
    auto input = qs::test::makeSine (440.0, rate, 2048, 0.5f);
    auto left = input, right = input;
    eq.processStereo (left.data(), right.data(), 2048);
    // Exact equality after 256 samples: filters that merely ran at 0 dB could still leave rounding
    // differences.
    for (int i = 256; i < 2048; ++i)
        ASSERT_EQ (left[(size_t)i], input[(size_t)i]) << i;
    EXPECT_NE (left[10], input[10]); // still fading out
}

TEST_F (GraphicEqTest, SeedTextRoundTripsAndReadsItsOtherForms)
{
    const auto curve = randomSeeds (31, 7);
    setSeeds (curve);
    const auto text = eq.getBandSeeds();
    GraphicEQ other;
    other.setBandSeeds (text);
    // Compared exactly, since the text carries the floats in binary and no digits are lost.
    EXPECT_EQ (std::vector<float> (other.getBandSeedValues(), other.getBandSeedValues() + 31), curve);

    // The older form: 256 points without a count, read onto the current bands.
    std::vector<float> older (256);
    for (int i = 0; i < 256; ++i)
        older[(size_t)i] = std::sin ((float)i * 0.05f);
    eq.setBandSeeds (seedText (0, older, false));
    ASSERT_EQ (eq.getBandCount(), 31);
    // The 31 bands are spread over the 256 points from end to end: band 1 reads position 8.5,
    // halfway between points 8 and 9, and band 30 reads the last point.
    for (int i = 0; i < 31; ++i)
        EXPECT_FLOAT_EQ (seeds()[(size_t)i], curveAt (older, (float)i * 255.0f / 30.0f)) << i;

    // A standard count switches the layout; any other valid count is resampled onto it.
    eq.setBandCount (121);
    eq.setBandSeeds (seedText (31, curve));
    EXPECT_EQ (eq.getBandCount(), 31);
    EXPECT_EQ (seeds(), curve);
    // 20 is a valid count but not a layout, so the 31 bands stay and band 15 reads position 9.5 of
    // the twenty values.
    const auto twenty = randomSeeds (20, 9);
    eq.setBandSeeds (seedText (20, twenty));
    EXPECT_EQ (eq.getBandCount(), 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_FLOAT_EQ (seeds()[(size_t)i], curveAt (twenty, (float)i * 19.0f / 30.0f)) << i;
}

TEST_F (GraphicEqTest, DamagedSeedTextGivesAFlatCurveAndBadSeedsAreMended)
{
    // Among these are counts outside the accepted range (3 and 300, though their values are
    // complete), a count with one value too few, and data too short to hold a count.
    const juce::String damaged[]{"",
                                 "not base 64 at all",
                                 seedText (3, {0.1f, 0.2f, 0.3f}),
                                 seedText (300, std::vector<float> (300, 0.5f)),
                                 seedText (31, std::vector<float> (30, 0.5f)),
                                 juce::MemoryBlock ("ab", 2).toBase64Encoding()};
    for (const auto& text : damaged)
    {
        // A random curve before each text, so that a flat result proves the load replaced it.
        setSeeds (randomSeeds (31, 11));
        eq.setBandSeeds (text);
        EXPECT_EQ (seeds(), std::vector<float> (31, 0.0f)) << text;
        EXPECT_EQ (eq.getBandCount(), 31);
    }

    // Non-finite seeds become 0 and seeds are held within -1..1, so a damaged state cannot
    // silence the EQ for good.
    std::vector<float> bad (31, 0.25f);
    // Infinity becomes 0 like NaN and is not clamped to 1, whereas finite values such as 5 are
    // clamped.
    bad[0] = std::numeric_limits<float>::quiet_NaN();
    bad[1] = std::numeric_limits<float>::infinity();
    bad[2] = 5.0f;
    bad[3] = -5.0f;
    eq.setBandSeeds (seedText (31, bad));
    const auto loaded = seeds();
    EXPECT_EQ (loaded[0], 0.0f);
    EXPECT_EQ (loaded[1], 0.0f);
    EXPECT_EQ (loaded[2], 1.0f);
    EXPECT_EQ (loaded[3], -1.0f);
    EXPECT_EQ (loaded[4], 0.25f);

    eq.prepare (rate, 1024);
    EXPECT_TRUE (std::isfinite (qs::test::measuredGainsDb (eq, {1000.0}, rate)[0]));
}

TEST (GraphicEqLayouts, CountsSnapToTheFiveLayouts)
{
    // The nearest layout wins and a tie goes to the smaller one: 23 is midway between 15 and 31
    // and gives 15, 46 gives 31 and 91 gives 61. Counts beyond either end take the end layout.
    const std::pair<int, int> cases[]{{10, 10}, {15, 15}, {31, 31}, {61, 61},  {121, 121},
                                      {0, 10},  {12, 10}, {13, 15}, {23, 15},  {24, 31},
                                      {46, 31}, {47, 61}, {91, 61}, {92, 121}, {5000, 121}};
    for (auto [requested, expected] : cases)
    {
        EXPECT_EQ (qs::dsp::snapGraphicEqBandCount (requested), expected) << requested;
        GraphicEQ eq;
        eq.setBandCount (requested);
        EXPECT_EQ (eq.getBandCount(), expected);
        EXPECT_EQ (eq.getBandFrequencies()[0], qs::dsp::graphicEqCentreFrequencies (expected)[0]);
        EXPECT_EQ (eq.getBandFrequencies()[expected - 1],
                   expected == 10 || expected == 15 ? 16000.0f : 20000.0f);
    }
    // The choice is an index from 0 to 4 held as a float: it is rounded to the nearest index and
    // clamped, so 1.4 gives the second layout and 1.6 the third.
    const std::pair<float, int> choices[]{{0.0f, 10},  {1.4f, 15},  {1.6f, 31},
                                          {4.0f, 121}, {9.0f, 121}, {-2.0f, 10}};
    for (auto [value, expected] : choices)
        EXPECT_EQ (qs::dsp::graphicEqBandCountForChoice (value), expected) << value;
}

TEST_F (GraphicEqTest, ChangingTheBandCountKeepsTheCurvesShape)
{
    const auto curve = randomSeeds (31, 13);
    setSeeds (curve);
    eq.setBandCount (61);
    auto sixtyOne = seeds();
    // New band j reads old position j * 30 / 60, so even bands land on an old band and odd ones
    // take the mean of two.
    for (int k = 0; k < 31; ++k)
        EXPECT_FLOAT_EQ (sixtyOne[(size_t)(2 * k)], curve[(size_t)k]);
    for (int k = 0; k < 30; ++k)
        EXPECT_FLOAT_EQ (sixtyOne[(size_t)(2 * k + 1)], 0.5f * (curve[(size_t)k] + curve[(size_t)k + 1]));

    eq.setBandCount (31); // every old band sits on a new band: the curve comes back exactly
    EXPECT_EQ (seeds(), curve);
    eq.setBandCount (10);
    const auto ten = seeds();
    ASSERT_EQ (ten.size(), 10u);
    // Band 1 reads position 30 / 9 = 3.33, two thirds of seed 3 and one third of seed 4. The first
    // and last bands keep their values exactly.
    for (int j = 0; j < 10; ++j)
        EXPECT_FLOAT_EQ (ten[(size_t)j], curveAt (curve, (float)j * 30.0f / 9.0f)) << j;
    EXPECT_EQ (ten.front(), curve.front());
    EXPECT_EQ (ten.back(), curve.back());
}

TEST_F (GraphicEqTest, TheNewLayoutIsProcessedFromTheNextBlockAndTheSameCountChangesNothing)
{
    // The twin shares the tree and gets the same seeds and audio but no setBandCount call, so a
    // filter reset in eq would show as a difference after sample 2048.
    GraphicEQ twin;
    twin.setState (&holder.tree(), "geq1", "eq1");
    for (auto* e : {&eq, &twin})
    {
        std::vector<float> curve (31, 0.0f);
        curve[band1k] = 1.0f;
        e->copyBandSeedsFrom (curve.data(), 31);
        e->prepare (rate, 1024);
    }
    auto a = qs::test::makeSine (1000.0, rate, 4096, 0.3f), b = a, c = a, d = a;
    eq.processStereo (a.data(), b.data(), 2048);
    twin.processStereo (c.data(), d.data(), 2048);
    eq.setBandCount (31); // already 31: no reset, no change
    eq.processStereo (a.data() + 2048, b.data() + 2048, 2048);
    twin.processStereo (c.data() + 2048, d.data() + 2048, 2048);
    EXPECT_EQ (a, c);

    // 10 bands: the 1000 Hz band is the sixth, and the carried curve is no longer 12 dB there.
    eq.setBandCount (10);
    // Seeds are set after the count, because changing the count resamples the old curve. -0.5
    // times the strength of 12 gives -6 dB, without a new prepare.
    std::vector<float> ten (10, 0.0f);
    ten[5] = -0.5f;
    eq.copyBandSeedsFrom (ten.data(), 10);
    EXPECT_NEAR (qs::test::measuredGainsDb (eq, {1000.0}, rate)[0], -6.0, 0.02);
}

TEST_F (GraphicEqTest, RandomisingReplacesSeedsWithinRangeAndATinyAmountDoesNothing)
{
    setSeeds (std::vector<float> (31, 0.9f));
    eq.randomiseBandSeeds (0.0005f);
    EXPECT_EQ (seeds(), std::vector<float> (31, 0.9f));

    eq.randomiseBandSeeds (1.0f);
    int changed = 0;
    for (float s : seeds())
    {
        EXPECT_GE (s, -1.0f);
        EXPECT_LT (s, 1.0f);
        changed += s != 0.9f ? 1 : 0;
    }
    // A random draw may come out equal to the old value, so not all 31 seeds are required to
    // differ.
    EXPECT_GT (changed, 25);
}

TEST_F (GraphicEqTest, SeedNearAFrequencyGoesToTheNearestBandInOctaves)
{
    // The border between the two bands is their geometric mean, sqrt (1000 * 1250), about 1118 Hz.
    eq.setBandSeedNearFrequency (1110.0f, 0.7f); // nearer 1000 than 1250 in octaves
    // A frequency beyond either end goes to the end band, and the seed of 3 is clamped to 1.
    eq.setBandSeedNearFrequency (19000.0f, 3.0f);
    eq.setBandSeedNearFrequency (5.0f, -0.2f);
    const auto s = seeds();
    EXPECT_FLOAT_EQ (s[band1k], 0.7f);
    EXPECT_FLOAT_EQ (s[30], 1.0f);
    EXPECT_FLOAT_EQ (s[0], -0.2f);
    EXPECT_FLOAT_EQ (s[18], 0.0f);
}

TEST_F (GraphicEqTest, BandsAboveHalfALowRateStayFinite)
{
    setSeeds (std::vector<float> (31, 1.0f));
    // Half the rate is 16000 Hz, so the 20000 Hz band has no place in the spectrum and must not
    // make its filter unstable.
    eq.prepare (32000.0, 1024);
    auto left = qs::test::makeSine (3000.0, 32000.0, 16000, 0.5f), right = left;
    for (int start = 0; start < 16000; start += 500)
        eq.processStereo (left.data() + start, right.data() + start, 500);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 16000));
    // Silence would be finite too, so the boosted sine must still come out louder than it went in.
    EXPECT_GT (qs::test::peakOf (left.data() + 8000, 8000), 0.5f);
    EXPECT_TRUE (std::isfinite (eq.getResponseDbAt (15000.0f)));
}

//==============================================================================
TEST_F (GraphicEqTest, MatchingASingleSampleImpulseGivesAFlatCurve)
{
    setSeeds (randomSeeds (31, 17));
    const float impulse[]{1.0f};
    // A single sample has a flat spectrum, so the curve is zero and the strength comes out as 4,
    // which the getter must repeat.
    EXPECT_FLOAT_EQ (eq.matchImpulseResponse (impulse, 1, 48000.0, 16.0f), 4.0f);
    EXPECT_EQ (seeds(), std::vector<float> (31, 0.0f));
    EXPECT_FLOAT_EQ (eq.getSuggestedStrength(), 4.0f);
    // Flat file at 0.125 of unit energy against a flat curve: 20 log10 (0.125) + 13 dB.
    EXPECT_NEAR (eq.getSuggestedOutput(), 20.0f * std::log10 (0.125f) + 13.0f, 1e-4f);
}

TEST_F (GraphicEqTest, MatchingAResonanceRaisesItsBandMost)
{
    // The impulse response of a +12 dB peak at 1 kHz (Q 4).
    auto peak = juce::dsp::IIR::Coefficients<float>::makePeakFilter (48000.0, 1000.0f, 4.0f, 3.981f);
    juce::dsp::IIR::Filter<float> filter (peak);
    std::vector<float> ir (4000, 0.0f);
    ir[0] = 1.0f;
    for (auto& x : ir)
        x = filter.processSample (x);

    const float strength = eq.matchImpulseResponse (ir.data(), (int)ir.size(), 48000.0, 16.0f);
    const auto s = seeds();
    EXPECT_EQ (std::max_element (s.begin(), s.end()) - s.begin(), band1k);
    // The seeds carry the shape, scaled so that the largest is 1; the returned strength carries
    // the size in dB.
    EXPECT_FLOAT_EQ (s[band1k], 1.0f);
    EXPECT_LT (std::abs (s[0]), 0.25f); // far bands sit near the mean
    EXPECT_GT (strength, 4.0f);
    EXPECT_LE (strength, 48.0f);
}

TEST_F (GraphicEqTest, MatchingAFileReadsItsFirstChannelAndAllOfItsEnergy)
{
    qs::test::ScratchFolder scratch;
    // 100000 samples: the transform takes the first 65536, the energy all of them.
    juce::AudioBuffer<float> stereo (2, 100000);
    std::mt19937 rng (19);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    for (int i = 0; i < 100000; ++i)
    {
        // At sample 65536 the noise has decayed to about 0.11, so the rest holds about 1 % of the
        // energy. Leaving it out on one of the two paths would shift the output by about 0.05 dB,
        // far beyond the tolerance of 1e-4.
        stereo.setSample (0, i, noise (rng) * std::exp (-(float)i / 30000.0f));
        // The second channel is an impulse, whose match is flat; the last check fails if it is
        // read instead of the first.
        stereo.setSample (1, i, i == 0 ? 1.0f : 0.0f);
    }
    const auto file = scratch.file ("room.wav");
    ASSERT_TRUE (qs::test::writeWav (file, stereo, 48000.0, 32));

    const float fromFile = eq.matchImpulseResponseFile (file.getFullPathName(), 16.0f);
    const auto fileSeeds = seeds();
    const float fileOutput = eq.getSuggestedOutput();

    GraphicEQ direct;
    const float fromSamples = direct.matchImpulseResponse (stereo.getReadPointer (0), 100000, 48000.0, 16.0f);
    EXPECT_FLOAT_EQ (fromFile, fromSamples);
    EXPECT_NEAR (fileOutput, direct.getSuggestedOutput(), 1e-4f);
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR (fileSeeds[(size_t)i], direct.getBandSeedValues()[i], 1e-5f);
    EXPECT_NE (fileSeeds, std::vector<float> (31, 0.0f));
}

TEST_F (GraphicEqTest, MatchingNothingUsableReturnsZeroAndKeepsTheCurve)
{
    qs::test::ScratchFolder scratch;
    const auto text = scratch.file ("notes.wav");
    text.replaceWithText ("not audio");
    juce::AudioBuffer<float> empty (1, 0);
    const auto silent = scratch.file ("empty.wav");
    qs::test::writeWav (silent, empty, 48000.0);
    // The framework's reader never finishes a frame this wide.
    const auto wide = scratch.file ("wide.wav");
    const auto header = qs::test::wavWithHeader (5000, 16, 16);
    wide.replaceWithData (header.data(), header.size());

    const auto curve = randomSeeds (31, 23);
    setSeeds (curve);
    // Covers an empty path, a folder, a missing file, a file that is not audio, one without
    // samples and one that cannot be read. The seeds are set once before the loop, so each failed
    // match has to leave them alone.
    for (const auto& path :
         {juce::String(), scratch.get().getFullPathName(), scratch.file ("missing.wav").getFullPathName(),
          text.getFullPathName(), silent.getFullPathName(), wide.getFullPathName()})
    {
        EXPECT_EQ (eq.matchImpulseResponseFile (path, 16.0f), 0.0f) << path;
        EXPECT_EQ (seeds(), curve);
    }
}

// A curve on every band, so that the cascade runs in the generic checks.
QS_REGISTER_EFFECT_TEST (GraphicEQCurveOnEveryBand,
                         []
                         {
                             // Enables the EQ in the harness's own tree before binding it with
                             // both prefixes, as the fixture does. The harness owns the tree and
                             // the effect, so the pointer stays valid while the checks run.
                             auto harness = std::make_unique<qs::test::BoundEffectHarness<GraphicEQ>> (
                                 qs::test::productLayout, "geq1");
                             harness->holder.setValue ("eq1Enabled", 1.0f);
                             harness->effect->setState (&harness->holder.tree(), "geq1", "eq1");
                             auto seeds = randomSeeds (31, 29);
                             harness->effect->copyBandSeedsFrom (seeds.data(), 31);
                             return harness;
                         });
