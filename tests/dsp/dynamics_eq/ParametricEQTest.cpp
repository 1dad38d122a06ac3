/*
 * Checks ParametricEQ against filter designs from the JUCE DSP module, on rendered sines and on
 * the coefficients and readouts it offers. The fixture binds an equaliser to a parameter tree;
 * tests describe bands through setBand, call prepare, and then render. Some tests call
 * parameterChanged directly, either to send values past the tree or to act as the audio thread
 * would. Control smoothing is set to zero for the fixture's lifetime, so a changed setting needs
 * no settling time of its own.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/ParametricEQ.h"
#include "support/AllocationCounter.h"
#include "support/EffectRender.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"

using qs::dsp::ParametricEQ;
using Coefficients = juce::dsp::IIR::Coefficients<float>;

namespace
{
constexpr double rate = 48000.0;
// Whole periods in the measured half of a 24000-sample render at 48 kHz: multiples of 4 Hz.
const std::vector<double> probes{104.0, 500.0, 1000.0, 3000.0, 10000.0};

// Band settings carry the prefix peq1 and a band number, while the switches of the whole effect
// carry eq1; setState needs both.
class ParametricEqTest : public ::testing::Test
{
protected:
    ParametricEqTest()
    {
        holder.setValue ("eq1Enabled", 1.0f);
        eq.setState (&holder.tree(), "peq1", "eq1");
    }

    // gainValue is the band's own value (-1..1), multiplied by the global gain (24 dB).
    void setBand (int n, int type, float frequency, float gainValue, float q)
    {
        // Bands count from 0, so the first one has identifiers such as peq1Type0.
        const juce::String band (n);
        holder.setValue ("peq1Type" + band, (float)type);
        holder.setValue ("peq1Freq" + band, frequency);
        holder.setValue ("peq1Gain" + band, gainValue);
        holder.setValue ("peq1Q" + band, q);
    }

    // The order of these members matters. Smoothing is switched off before the equaliser exists
    // and restored after it is gone, and the parameter tree is still alive when the equaliser that
    // is bound to it is destroyed.
    qs::test::ScopedControlSmoothing immediateChanges{0.0f};
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    ParametricEQ eq;
};
} // namespace

// Every band type against the framework's own design of that type, measured on rendered sines.
TEST_F (ParametricEqTest, EveryBandTypeRendersTheFrameworksDesign)
{
    struct Case
    {
        int type;
        Coefficients::Ptr expected;
    };
    // The band value 0.5 times the global 24 dB gives 12 dB, a factor of about 3.98. The
    // framework's shelf and peak designs take this factor and not decibels.
    const float f = 1100.0f, q = 0.8f, gainDb = 0.5f * 24.0f;
    const float g = juce::Decibels::decibelsToGain (gainDb);
    const Case cases[]{
        {ParametricEQ::highPass, Coefficients::makeHighPass (rate, f, q)},
        {ParametricEQ::highPass6dB, Coefficients::makeFirstOrderHighPass (rate, f)},
        {ParametricEQ::lowShelf, Coefficients::makeLowShelf (rate, f, q, g)},
        {ParametricEQ::bandPass, Coefficients::makeBandPass (rate, f, q)},
        {ParametricEQ::allPass, Coefficients::makeAllPass (rate, f, q)},
        {ParametricEQ::allPass6dB, Coefficients::makeFirstOrderAllPass (rate, f)},
        {ParametricEQ::notch, Coefficients::makeNotch (rate, f, q)},
        {ParametricEQ::peak, Coefficients::makePeakFilter (rate, f, q, g)},
        {ParametricEQ::highShelf, Coefficients::makeHighShelf (rate, f, q, g)},
        {ParametricEQ::lowPass6dB, Coefficients::makeFirstOrderLowPass (rate, f)},
        {ParametricEQ::lowPass, Coefficients::makeLowPass (rate, f, q)},
    };
    for (const auto& c : cases)
    {
        // A separate equaliser per type starts without filter state from the type before. It is
        // bound after the values are written, so setState and prepare have to pick up what the
        // tree already holds.
        ParametricEQ one;
        holder.setValue ("peq1NumBands", 1.0f);
        setBand (0, c.type, f, 0.5f, q);
        one.setState (&holder.tree(), "peq1", "eq1");
        one.prepare (rate, 1024);
        const auto measured = qs::test::measuredGainsDb (one, probes, rate);
        for (size_t i = 0; i < probes.size(); ++i)
            EXPECT_NEAR (measured[i], qs::test::toDb (c.expected->getMagnitudeForFrequency (probes[i], rate)),
                         0.05)
                << "type " << c.type << " at " << probes[i] << " Hz";

        std::vector<double> curve (probes.size());
        // The drawn curve comes as plain factors, converted to dB here. It is checked against the
        // rendered sound, so graph and audio cannot drift apart unnoticed.
        one.computeMagnitudeResponse (probes.data(), curve.data(), (int)probes.size());
        for (size_t i = 0; i < probes.size(); ++i)
            EXPECT_NEAR (qs::test::toDb (curve[i]), measured[i], 0.05) << "graph of type " << c.type;
    }
}

TEST (ParametricEqDesign, InputsAreLimitedToStableDesigns)
{
    struct Case
    {
        float frequency, q, gainDb;
        double rate;
        float expectedFrequency, expectedQ, expectedGainDb;
    };
    // The frequency is held between 20 Hz and 0.49 times the rate, which is 23520 Hz at 48 kHz and
    // 15680 Hz at 32 kHz; Q between 0.1 and 18; the gain within 48 dB either way. A NaN must end
    // at the lower limit of its range, since it would otherwise spread into the coefficients.
    const Case cases[]{
        {30000.0f, 1.0f, 0.0f, 48000.0, 23520.0f, 1.0f, 0.0f},
        {20000.0f, 1.0f, 0.0f, 32000.0, 15680.0f, 1.0f, 0.0f},
        {5.0f, 1.0f, 0.0f, 48000.0, 20.0f, 1.0f, 0.0f},
        {1000.0f, 0.01f, 60.0f, 48000.0, 1000.0f, 0.1f, 48.0f},
        {1000.0f, 50.0f, -60.0f, 48000.0, 1000.0f, 18.0f, -48.0f},
        {std::nanf (""), std::nanf (""), std::nanf (""), 48000.0, 20.0f, 0.1f, -48.0f},
    };
    for (const auto& c : cases)
    {
        const auto in = ParametricEQ::limitDesignInputs (c.frequency, c.q, c.gainDb, c.rate);
        EXPECT_FLOAT_EQ (in.frequency, c.expectedFrequency);
        EXPECT_FLOAT_EQ (in.q, c.expectedQ);
        EXPECT_FLOAT_EQ (in.gainDb, c.expectedGainDb);
        // The factor has to come from the limited gain: a request for 60 dB gives the factor of 48
        // dB, about 251.
        EXPECT_FLOAT_EQ (in.gainFactor, std::pow (10.0f, 0.05f * c.expectedGainDb));
    }
}

TEST_F (ParametricEqTest, TopBandAtALowRateIsDesignedBelowHalfTheRateAndStaysFinite)
{
    holder.setValue ("peq1NumBands", 1.0f);
    setBand (0, ParametricEQ::peak, 20000.0f, 0.5f, 1.0f);
    eq.prepare (32000.0, 1024);
    const auto expected =
        Coefficients::makePeakFilter (32000.0, 15680.0f, 1.0f, juce::Decibels::decibelsToGain (12.0f));
    const auto designed = eq.getBandCoefficients (0);
    // Five values describe a second-order section here, because the framework stores coefficients
    // already divided by a0.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (designed->coefficients[i], expected->coefficients[i], 1e-5f);

    auto left = qs::test::makeSine (15000.0, 32000.0, 32000, 0.5f), right = left;
    for (int start = 0; start < 32000; start += 500)
        eq.processStereo (left.data() + start, right.data() + start, 500);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 32000));
    // A sine of 0.5 raised by at most 12 dB reaches about 2, so 4 leaves room for the start-up and
    // still catches a filter that runs away.
    EXPECT_LT (qs::test::peakOf (left.data(), 32000), 4.0f);
}

TEST_F (ParametricEqTest, ZeroDecibelPeakIsAnAllPass)
{
    holder.setValue ("peq1NumBands", 1.0f);
    setBand (0, ParametricEQ::peak, 1000.0f, 0.0002f, 0.7f); // 0.0048 dB: within the 0.01 dB dead zone
    eq.prepare (rate, 1024);
    for (double g : qs::test::measuredGainsDb (eq, probes, rate))
        EXPECT_NEAR (g, 0.0, 0.002);

    // The phase moves: the output is no copy of the input.
    auto input = qs::test::makeSine (1000.0, rate, 4800, 0.5f);
    // A bypassed band would also measure 0 dB, so the gains above cannot prove that a filter runs.
    // A second-order all-pass inverts a sine at its own frequency, which makes the difference far
    // larger than 0.1.
    auto left = input, right = input;
    eq.processStereo (left.data(), right.data(), 4800);
    float largestDifference = 0.0f;
    for (int i = 2400; i < 4800; ++i)
        largestDifference = std::max (largestDifference, std::abs (left[(size_t)i] - input[(size_t)i]));
    EXPECT_GT (largestDifference, 0.1f);
}

TEST_F (ParametricEqTest, BandCountLimitsWhatRunsAndOnlyTheOutputGainIsLeftAtZero)
{
    setBand (0, ParametricEQ::peak, 1000.0f, 0.5f, 0.7f);
    holder.setValue ("peq1Output", -6.0f);
    // Band 0 is set up with +12 dB at the test frequency but must not run. What remains is the
    // output gain, a factor of about 0.501, without any phase shift, so samples can be compared
    // directly.
    holder.setValue ("peq1NumBands", 0.0f);
    eq.prepare (rate, 1024);
    auto input = qs::test::makeSine (1000.0, rate, 2048, 0.5f);
    auto left = input, right = input;
    eq.processStereo (left.data(), right.data(), 2048);
    const float gain = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (left[(size_t)i], input[(size_t)i] * gain, 1e-6f);

    // A count beyond the 32 bands (from a damaged state) is held at 32; below 0 at 0.
    eq.parameterChanged ("peq1NumBands", 100.0f);
    EXPECT_EQ (eq.getNumBands(), 32);
    // Actually renders with the limited count: an index past the last band would show up here and
    // not in the readout.
    eq.processStereo (left.data(), right.data(), 2048);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 2048));
    // Sent straight to the equaliser, as the 100 was, so that no range of the parameter tree can
    // correct it first.
    eq.parameterChanged ("peq1NumBands", -3.0f);
    EXPECT_EQ (eq.getNumBands(), 0);
}

TEST_F (ParametricEqTest, RemovingABandMovesTheLaterOnesDown)
{
    holder.setValue ("peq1NumBands", 3.0f);
    setBand (0, ParametricEQ::lowShelf, 100.0f, 0.25f, 0.5f);
    setBand (1, ParametricEQ::notch, 2000.0f, -0.5f, 0.8f);
    setBand (2, ParametricEQ::highPass, 50.0f, 0.1f, 0.3f);
    // The switched-off state belongs to band 2 and has to move with it; it is expected at band 1
    // after the removal.
    holder.setValue ("peq1Active2", 0.0f);

    // With three bands in use, valid indices are 0 to 2. Other indices must leave the bands as
    // they are.
    eq.removeBand (5); // not a used band
    eq.removeBand (-1);
    EXPECT_EQ (eq.getNumBands(), 3);

    eq.removeBand (0);
    EXPECT_EQ (eq.getNumBands(), 2);
    EXPECT_EQ (eq.getBandType (0), ParametricEQ::notch);
    EXPECT_FLOAT_EQ (eq.getBandFreq (0), 2000.0f);
    EXPECT_FLOAT_EQ (eq.getBandGainValue (0), -0.5f);
    // The stored value -0.5 times 24 dB.
    EXPECT_FLOAT_EQ (eq.getBandGain (0), -12.0f);
    EXPECT_TRUE (eq.isBandActive (0));
    EXPECT_EQ (eq.getBandType (1), ParametricEQ::highPass);
    EXPECT_FLOAT_EQ (eq.getBandQ (1), 0.3f);
    EXPECT_FALSE (eq.isBandActive (1));
    // The slot freed at the end goes back to its defaults, so a band added later does not start
    // with the settings of the old one.
    EXPECT_EQ (eq.getBandType (2), ParametricEQ::peak);
    EXPECT_FLOAT_EQ (eq.getBandFreq (2), 1000.0f);
    EXPECT_FLOAT_EQ (eq.getBandGainValue (2), 0.0f);
    EXPECT_FLOAT_EQ (eq.getBandQ (2), 0.5f);
    EXPECT_TRUE (eq.isBandActive (2));

    // Readouts outside the 32 bands give their defaults.
    EXPECT_EQ (eq.getBandCoefficients (32), nullptr);
    EXPECT_FLOAT_EQ (eq.getBandFreq (-1), 1000.0f);
    // Note that this fallback Q of 0.707 differs from the 0.5 that a freed band is reset to.
    EXPECT_FLOAT_EQ (eq.getBandQ (40), 0.707f);
    EXPECT_EQ (eq.getBandType (40), ParametricEQ::peak);
    EXPECT_FALSE (eq.isBandActive (40));
}

TEST_F (ParametricEqTest, SwitchingBetweenFirstAndSecondOrderOnTheAudioThreadAllocatesNothing)
{
    holder.setValue ("peq1NumBands", 1.0f);
    setBand (0, ParametricEQ::highPass, 1000.0f, 0.0f, 0.707f);
    eq.prepare (rate, 1024);
    // Renders once with the second-order filter, so that it is in use before the counted switches
    // begin.
    qs::test::measuredGainsDb (eq, probes, rate);

    // The buffers and the identifier string allocate memory, so they are created before the
    // counter.
    std::vector<float> left (1024, 0.25f), right = left;
    const juce::String type ("peq1Type0");
    {
        qs::test::AllocationCounter counter;
        // The sequence goes from second order to first, back, and to first again, so both
        // directions are covered. A block follows each change, because the new design may be taken
        // up only while processing.
        eq.parameterChanged (type, (float)ParametricEQ::highPass6dB);
        eq.processStereo (left.data(), right.data(), 1024);
        eq.parameterChanged (type, (float)ParametricEQ::lowPass);
        eq.processStereo (left.data(), right.data(), 1024);
        eq.parameterChanged (type, (float)ParametricEQ::highPass6dB);
        eq.processStereo (left.data(), right.data(), 1024);
        EXPECT_EQ (counter.count(), 0u);
    }
    // The last switch left a first-order high-pass, so the render must match that design: avoiding
    // allocation must not leave old coefficients behind.
    const auto firstOrder = Coefficients::makeFirstOrderHighPass (rate, 1000.0f);
    const auto measured = qs::test::measuredGainsDb (eq, probes, rate);
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_NEAR (measured[i], qs::test::toDb (firstOrder->getMagnitudeForFrequency (probes[i], rate)),
                     0.05);
}

TEST_F (ParametricEqTest, AnalyserRunsOnlyWithADisplayAndSeesBothSides)
{
    holder.setValue ("peq1NumBands", 1.0f);
    // The centre of bin 100 of a 2048-point transform, 2343.75 Hz. A sine placed there puts its
    // peak fully into that bin and not between two.
    const double binFrequency = 100 * rate / 2048.0;
    setBand (0, ParametricEQ::peak, (float)binFrequency, 0.5f, 0.5f); // +12 dB
    holder.setValue ("eq1FFTMode", 3.0f);
    eq.prepare (rate, 1024);
    EXPECT_TRUE (eq.isAnalyserOn());

    auto left = qs::test::makeSine (binFrequency, rate, 2048 * 30, 0.25f), right = left;
    eq.processStereo (left.data(), right.data(), 1000);
    // The mode alone is not enough: the analyser is on, yet it must collect nothing as long as no
    // display is counted.
    EXPECT_EQ (eq.analyser.getInputWritePosition(), 0); // no display counted

    eq.analyser.displayCount.fetch_add (1);
    // Continues after the 1000 samples already used. Blocks of 1000 run while a whole one fits, so
    // the last 440 of the 61440 samples are left out.
    for (int start = 1000; start + 1000 <= (int)left.size(); start += 1000)
        eq.processStereo (left.data() + start, right.data() + start, 1000);
    std::array<float, qs::dsp::EqSpectrumAnalyser::numBins> in{}, out{};
    eq.analyser.copyInputSpectrum (in.data());
    eq.analyser.copyOutputSpectrum (out.data());
    // An amplitude of 0.25 is -12.04 dB. The output bin is compared with the input bin, so the
    // check isolates the band's 12 dB and shows that the two spectra are taken before and after
    // the filter.
    EXPECT_NEAR (in[100], -12.04f, 0.3f);
    EXPECT_NEAR (out[100] - in[100], 12.0f, 0.3f);
}
