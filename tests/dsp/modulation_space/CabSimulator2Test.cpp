/*
 * Renders sines and constant blocks through the cabinet simulator and compares the result with
 * numbers worked out apart from it. The fixture owns a parameter tree and one cabinet: a test
 * writes parameters first, then calls bindAndPrepare, then renders or measures. Expected gains
 * come from a separate set of filter designs whose decibels are summed. The remaining tests watch
 * what a block leaves behind: levels, filter memory, and a transition that needs both audio blocks
 * and the message thread to finish.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/CabSimulator2.h"
#include "support/EffectRender.h"
#include "support/EffectTestRegistry.h"
#include "support/MessageLoop.h"
#include "support/ScopedControlSmoothing.h"

#include <cmath>

using qs::dsp::CabSimulator2;
using Coefficients = juce::dsp::IIR::Coefficients<float>;

namespace
{
constexpr double rate = 48000.0;

class CabSimulatorTest : public ::testing::Test
{
protected:
    // The tree exists before this body runs, and the cabinet is not bound to it until
    // bindAndPrepare, so the switch is already on when the cabinet first sees the tree.
    CabSimulatorTest() { holder.setValue ("cabEnabled", 1.0f); }

    // Every section flat, the high-pass and low-pass at the ends of their ranges, one stage each.
    void flatten()
    {
        holder.setValue ("cabLowShelfGain", 0.0f);
        holder.setValue ("cabHighShelfGain", 0.0f);
        // At 0 dB a peak or shelf has the same numerator and denominator, so its frequency and Q
        // can keep their defaults.
        for (int n = 1; n <= 9; ++n)
            holder.setValue ("cabPeak" + juce::String (n) + "Gain", 0.0f);
        holder.setValue ("cabHPFreq", 20.0f);
        holder.setValue ("cabLPFreq", 8000.0f);
        holder.setValue ("cabHPCascade", 0.0f);
        holder.setValue ("cabLPCascade", 0.0f);
    }

    void bindAndPrepare (double sampleRate = rate)
    {
        cab.setState (&holder.tree());
        cab.prepare (sampleRate, 1024);
    }

    // Members are built in this order and destroyed in reverse: the smoothing override is there
    // before the cabinet, and the cabinet goes before the tree whose address it was given.
    qs::test::ScopedControlSmoothing immediateChanges{0.0f};
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    CabSimulator2 cab;
};

// The second-order high-pass and low-pass as the cabinet designs them (prewarped bilinear).
Coefficients::Ptr passDesign (bool highPass, double f, double q, double fs)
{
    // For the high-pass at 200 Hz and 48 kHz, k is tan (0.01309), about 0.0131; for the low-pass
    // at 3000 Hz it is 1 / tan (0.19635), about 5.03. With k inverted, both kinds share the same n
    // and last coefficient.
    const double k = highPass ? std::tan (juce::MathConstants<double>::pi * f / fs)
                              : 1.0 / std::tan (juce::MathConstants<double>::pi * f / fs);
    const double n = 1.0 / (1.0 + k / q + k * k);
    // The sign of b1 places the double zero: n - 2n + n is 0 at DC for the high-pass, and with +2n
    // the same sum vanishes at half the sample rate for the low-pass.
    const double b1 = highPass ? -2.0 * n : 2.0 * n;
    const double a1 = highPass ? 2.0 * n * (k * k - 1.0) : 2.0 * n * (1.0 - k * k);
    return new Coefficients ((float)n, (float)b1, (float)n, 1.0f, (float)a1,
                             (float)(n * (1.0 - k / q + k * k)));
}
} // namespace

TEST (CabSimulator2Cascade, ChoiceValuesSelectOneTwoFourOrEightStages)
{
    // Choice c gives 2 to the power c. 2.9 counts as choice 2 and so as 4 stages, which shows that
    // fractions are cut off, not rounded. Values outside 0 to 3 go to the nearer end, and
    // not-a-number goes to one stage.
    const std::pair<float, int> cases[]{{0.0f, 1}, {1.0f, 2},  {2.0f, 4}, {3.0f, 8},
                                        {2.9f, 4}, {-1.0f, 1}, {7.0f, 8}, {std::nanf (""), 1}};
    for (auto [value, stages] : cases)
    {
        EXPECT_EQ (CabSimulator2::stagesForChoice (value), stages) << value;
        CabSimulator2 cab;
        // The callback is called directly on a cabinet with neither tree nor preparation, so the
        // counts must be stored by the callback itself.
        cab.parameterChanged ("cabHPCascade", value);
        cab.parameterChanged ("cabLPCascade", value);
        EXPECT_EQ (cab.highPassStages.load(), stages);
        EXPECT_EQ (cab.lowPassStages.load(), stages);
    }
}

TEST_F (CabSimulatorTest, CascadedStagesMultiplyTheSlopeOfOneStage)
{
    flatten();
    holder.setValue ("cabHPFreq", 200.0f);
    holder.setValue ("cabHPQ", 0.8f);
    holder.setValue ("cabLPFreq", 3000.0f);
    holder.setValue ("cabLPQ", 0.8f);
    // The first two probes sit on the cutoffs; 132 Hz and 4600 Hz lie on the slopes. One high-pass
    // stage gives about -7.2 dB at 132 Hz, so eight should give about -58 dB.
    const std::vector<double> probes{200.0, 3000.0, 132.0, 4600.0};
    bindAndPrepare();
    const auto one = qs::test::measuredGainsDb (cab, probes, rate);
    // At its cutoff one stage of this form has a gain of exactly Q.
    EXPECT_NEAR (one[0], 20.0 * std::log10 (0.8), 0.05);
    EXPECT_NEAR (one[1], 20.0 * std::log10 (0.8), 0.05);

    for (float choice : {1.0f, 2.0f, 3.0f})
    {
        holder.setValue ("cabHPCascade", choice);
        holder.setValue ("cabLPCascade", choice);
        // The new choices reach the cabinet through the tree alone; it is reset between
        // measurements, not prepared again.
        cab.reset();
        const auto many = qs::test::measuredGainsDb (cab, probes, rate);
        // The error of the one-stage measurement is multiplied along with its gain, so the
        // tolerance grows with the stage count: 0.4 dB for eight stages.
        const double stages = std::pow (2.0, choice);
        EXPECT_NEAR (many[2], stages * one[2], 0.05 * stages) << choice; // below the high-pass
        EXPECT_NEAR (many[3], stages * one[3], 0.05 * stages) << choice; // above the low-pass
    }
}

TEST_F (CabSimulatorTest, TheWholeChainRendersTheProductOfItsSectionDesigns)
{
    holder.setValue ("cabHPCascade", 1.0f); // 2 stages
    holder.setValue ("cabLPCascade", 2.0f); // 4 stages
    holder.setValue ("cabVolume", -3.0f);
    bindAndPrepare();

    const auto value = [this] (const juce::String& id)
    { return holder.tree().getRawParameterValue (id)->load(); };
    // The parameters hold decibels while the JUCE designs take a linear factor: -3 dB becomes
    // about 0.708.
    const auto gain = [&] (const juce::String& id) { return juce::Decibels::decibelsToGain (value (id)); };
    std::vector<Coefficients::Ptr> sections;
    for (int s = 0; s < 2; ++s)
        sections.push_back (passDesign (true, value ("cabHPFreq"), value ("cabHPQ"), rate));
    sections.push_back (Coefficients::makeLowShelf (rate, value ("cabLowShelfFreq"), value ("cabLowShelfQ"),
                                                    gain ("cabLowShelfGain")));
    for (int n = 1; n <= 9; ++n)
    {
        const auto id = "cabPeak" + juce::String (n);
        sections.push_back (
            Coefficients::makePeakFilter (rate, value (id + "Freq"), value (id + "Q"), gain (id + "Gain")));
    }
    sections.push_back (Coefficients::makeHighShelf (rate, value ("cabHighShelfFreq"),
                                                     value ("cabHighShelfQ"), gain ("cabHighShelfGain")));
    for (int s = 0; s < 4; ++s)
        sections.push_back (passDesign (false, value ("cabLPFreq"), value ("cabLPQ"), rate));

    const std::vector<double> probes{52.0, 120.0, 400.0, 800.0, 1200.0, 2300.0, 3200.0, 5200.0, 9000.0};
    const auto measured = qs::test::measuredGainsDb (cab, probes, rate);
    for (size_t i = 0; i < probes.size(); ++i)
    {
        // Starts from cabVolume in decibels. Adding the decibels of the 17 sections equals
        // multiplying their magnitudes, so the order of the list does not matter.
        double expected = -3.0;
        for (const auto& s : sections)
            expected += qs::test::toDb (s->getMagnitudeForFrequency (probes[i], rate));
        EXPECT_NEAR (measured[i], expected, 0.1) << probes[i] << " Hz";
    }
}

TEST_F (CabSimulatorTest, SwitchedOffAndFadedOutABlockPassesBitIdenticalAndKeepsTheLevels)
{
    bindAndPrepare();
    qs::test::measuredGainsDb (cab, {1000.0}, rate);
    holder.setValue ("cabEnabled", 0.0f);
    std::vector<float> left (512, 0.3f), right (512, -0.2f);
    // One block of 512 outlasts the fade, so the next block meets a cabinet that is fully off. The
    // levels are read after this block.
    cab.processStereo (left.data(), right.data(), 512); // the 256-sample fade-out
    const float in = cab.inputPeak, out = cab.outputPeak;

    // At 0.8 this is louder than the 0.3 of the block before, so metering it would move a level
    // taken from that block.
    auto input = qs::test::makeSine (700.0, rate, 1024, 0.8f);
    auto l = input, r = input;
    cab.processStereo (l.data(), r.data(), 1024);
    EXPECT_EQ (l, input);
    EXPECT_EQ (r, input);
    EXPECT_EQ (cab.inputPeak, in);
    EXPECT_EQ (cab.outputPeak, out);
}

TEST_F (CabSimulatorTest, ANotANumberSampleIsZeroedAndTheNextBlockStartsFromClearedFilters)
{
    bindAndPrepare();
    // Shares the tree but hears neither the warm-up nor the bad block, so it stands for cleared
    // filters.
    CabSimulator2 fresh;
    fresh.setState (&holder.tree());
    fresh.prepare (rate, 1024);

    auto warm = qs::test::makeSine (300.0, rate, 4096, 0.5f), warmRight = warm;
    cab.processStereo (warm.data(), warmRight.data(), 4096);

    auto left = qs::test::makeSine (500.0, rate, 512, 0.5f), right = left;
    right[100] = std::nanf ("");
    cab.processStereo (left.data(), right.data(), 512);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 512));
    EXPECT_TRUE (qs::test::allFinite (right.data(), 512));
    EXPECT_EQ (right[100], 0.0f);
    EXPECT_NE (left[100], 0.0f); // the left channel's samples stay as processed

    auto next = qs::test::makeSine (440.0, rate, 512, 0.5f), nextRight = next;
    auto clean = next, cleanRight = next;
    cab.processStereo (next.data(), nextRight.data(), 512);
    fresh.processStereo (clean.data(), cleanRight.data(), 512);
    // The left outputs are compared although the bad sample was on the right: both channels'
    // filters have to be cleared, and exact equality leaves no room for a remainder.
    EXPECT_EQ (next, clean);
}

TEST_F (CabSimulatorTest, DesignsStayBelowHalfALowSampleRate)
{
    holder.setValue ("cabLPFreq", 8000.0f);
    holder.setValue ("cabHighShelfFreq", 8000.0f);
    // Half of 11025 Hz is 5512.5 Hz, below both 8000 Hz settings. Designed unlimited, the tangent
    // in passDesign's formula would turn negative there.
    bindAndPrepare (11025.0);
    auto left = qs::test::makeSine (1000.0, 11025.0, 11025, 0.5f), right = left;
    for (int start = 0; start < 11025; start += 525)
        cab.processStereo (left.data() + start, right.data() + start, 525);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 11025));
    // Silence would pass the finite check too, so the late part of the render must still carry
    // signal.
    EXPECT_GT (qs::test::peakOf (left.data() + 5000, 6000), 0.05f);
}

TEST_F (CabSimulatorTest, ATransitionRunsItsChangeInSilenceAndTakesNoSecondChangeMeanwhile)
{
    bindAndPrepare();
    bool changed = false;
    EXPECT_TRUE (cab.transition.tryStart ([&] { changed = true; }));
    EXPECT_FALSE (cab.transition.tryStart ([] {}));

    // The change runs on the message thread once the fade reached silence; a loaded machine may
    // take a while to serve it.
    std::vector<float> left (512, 0.5f), right (512, 0.5f);
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [&]
        {
            // Polling has to process blocks as well as pump messages: the fade moves on with the
            // audio, the change with the messages.
            cab.processStereo (left.data(), right.data(), 512);
            return changed;
        }));
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [&]
        {
            // Processing works in place, so the constant input is written again before each block.
            std::fill (left.begin(), left.end(), 0.5f);
            std::fill (right.begin(), right.end(), 0.5f);
            cab.processStereo (left.data(), right.data(), 512);
            return !cab.transition.isActive();
        }));
}
