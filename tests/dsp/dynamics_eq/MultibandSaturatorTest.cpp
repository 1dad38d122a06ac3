/*
 * Runs MultibandSaturator on generated signals, with its settings coming from a parameter tree as
 * they do in the product layout. BoundSaturator joins the two: tests write values into its holder
 * or call the saturator's setters, render blocks so that pending changes are taken up, and then
 * look at the samples or at counters for resets, table renders and formula updates. Counters are
 * compared with a baseline read just before the action under test, so the order of reading and
 * rendering matters. The last part renders a table of fixed settings and compares the results with
 * stored references.
 */
#include "dsp/dynamics_eq/MultibandSaturator.h"
#include "formula/FormulaState.h"
#include "support/AllocationCounter.h"
#include "support/EffectTestRegistry.h"
#include "support/ReferenceRenders.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using qs::dsp::MultibandSaturator;
namespace mf = qs::dsp::mathformula;

namespace
{
constexpr int block = 512;

// A saturator bound to the product layout and switched on.
struct BoundSaturator
{
    // The saturator is bound first, then switched on, then given the settings, and prepared last.
    // A setting named in the list is written after ampEnabled and can therefore override it.
    explicit BoundSaturator (double rate = 48000.0,
                             std::initializer_list<std::pair<const char*, float>> settings = {})
        : sampleRate (rate)
    {
        saturator.setState (&holder.tree(), "amp");
        holder.setValue ("ampEnabled", 1.0f);
        for (auto& [id, value] : settings)
            holder.setValue (id, value);
        saturator.prepare (rate, block);
    }

    // Both channels carry the signal; returns the left output.
    std::vector<float> render (std::vector<float> left)
    {
        // The parameter is a copy, so the caller's signal survives the in-place processing. The
        // last block may be shorter: 1000 samples run as 512 and 488. Filter state and pending
        // fades carry over from one call to the next.
        auto right = left;
        for (int start = 0; start < (int)left.size(); start += block)
            saturator.processStereo (left.data() + start, right.data() + start,
                                     std::min (block, (int)left.size() - start));
        return left;
    }

    // Lets the saturator take up changes that wait for a block boundary, and gives gliding values
    // time to settle, without needing a test signal.
    void renderSilence (int blocks = 1) { render (std::vector<float> ((size_t)(blocks * block), 0.0f)); }

    void setFormula (const juce::String& text)
    {
        mf::setFormulaText (holder.tree().state, "amp", text, nullptr);
    }

    // The holder is declared before the saturator, so it is destroyed after it, and the tree the
    // saturator is bound to outlives it. Swapping the two members would reverse that.
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    MultibandSaturator saturator;
    double sampleRate;
};

// Only the clean band signals pass, and the splits sit at the ends of the range, so that the
// crossover's phase adds no delay to what the oversamplers do.
const std::initializer_list<std::pair<const char*, float>> dryOnly = {
    {"ampLowMidSplit", 20.0f}, {"ampMidHighSplit", 22000.0f}, {"ampLowDry", 1.0f}, {"ampMidDry", 1.0f},
    {"ampHighDry", 1.0f},      {"ampLowWet", 0.0f},           {"ampMidWet", 0.0f}, {"ampHighWet", 0.0f}};
} // namespace

TEST (MultibandSaturator, ReportedLatencyIsTheMeasuredDelayForEveryOversamplingFactor)
{
    BoundSaturator s (48000.0, dryOnly);
    // Noise below about 3 kHz, where the oversamplers' delay is the one they report.
    auto noise = qs::test::makeNoise (16384, 0.3f, 3);
    // Each pass averages neighbouring samples; four passes weight five samples by 1, 4, 6, 4 and 1
    // sixteenths. The inner loop runs backwards so that noise[i - 1] still holds its value from
    // the previous pass; forwards, the average would feed back into itself.
    for (int pass = 0; pass < 4; ++pass)
        for (size_t i = noise.size() - 1; i > 0; --i)
            noise[i] = 0.5f * (noise[i] + noise[i - 1]);
    int previous = -1;
    for (int index = 0; index <= MultibandSaturator::maxOversamplingIndex; ++index)
    {
        s.saturator.setOversampling (index);
        // A new factor is taken up at the next block, so one silent block has to pass before the
        // index and the latency are read.
        s.renderSilence();
        EXPECT_EQ (s.saturator.getOversamplingIndex(), index);
        const int latency = s.saturator.getLatencySamples();
        // 1x must add no delay. The higher factors must add at least one sample, and no less than
        // the factor before them.
        if (index == 0)
            EXPECT_EQ (latency, 0);
        else
            EXPECT_GE (latency, std::max (1, previous));
        previous = latency;
        const auto out = s.render (noise);
        EXPECT_NEAR (qs::test::delayByCrossCorrelation (noise.data(), out.data(), 16384, 64), latency, 1)
            << "index " << index;
    }
    // A disabled effect reports no latency, while the delay of the oversamplers remains readable
    // on its own and still belongs to the last factor of the loop.
    s.holder.setValue ("ampEnabled", 0.0f);
    EXPECT_EQ (s.saturator.getLatencySamples(), 0);
    EXPECT_EQ (s.saturator.getOversamplingLatency(), previous);
}

TEST (MultibandSaturator, NewOversamplingFactorWaitsForTheNextBlockAndResetsOnce)
{
    BoundSaturator s;
    s.renderSilence();
    // Read after the first block, so that resets during start-up do not count.
    const int resets = s.saturator.getResetCount();
    s.saturator.setOversampling (3);
    // No block has run since the request, so the starting index 2 is still in use.
    EXPECT_EQ (s.saturator.getOversamplingIndex(), 2);
    s.saturator.setOversampling (9); // limited to 16x
    // The second request replaces the first while both wait. The next block goes straight from
    // index 2 to index 4, which costs one reset and not two.
    s.renderSilence (3);
    EXPECT_EQ (s.saturator.getOversamplingIndex(), 4);
    EXPECT_EQ (s.saturator.getResetCount(), resets + 1);
}

TEST (MultibandSaturator, ARequestBackToTheCurrentFactorCancelsAnEarlierOne)
{
    BoundSaturator s;
    s.renderSilence();
    const int resets = s.saturator.getResetCount();
    s.saturator.setOversampling (4);
    // This must clear the waiting 4. If a request for the current factor were simply skipped as no
    // change, the next block would still move to index 4.
    s.saturator.setOversampling (2); // the current factor
    s.renderSilence (3);
    EXPECT_EQ (s.saturator.getOversamplingIndex(), 2);
    EXPECT_EQ (s.saturator.getResetCount(), resets);
}

TEST (MultibandSaturator, CrossoverCutoffsStayBelowHalfTheSampleRate)
{
    BoundSaturator s (32000.0, {{"ampLowMidSplit", 20000.0f}, {"ampMidHighSplit", 20000.0f}});
    // 15968 is 0.499 times the rate of 32000 Hz, and both splits end there although 20000 was set.
    EXPECT_FLOAT_EQ (s.saturator.getLowMidCutoff(), 15968.0f);
    EXPECT_FLOAT_EQ (s.saturator.getMidHighCutoff(), 15968.0f);

    s.holder.setValue ("ampLowMidSplit", 500.0f);
    s.holder.setValue ("ampMidHighSplit", 21000.0f);
    // The limit must hold for changes made after prepare as well, and must leave a split alone
    // that is within range.
    s.renderSilence();
    EXPECT_FLOAT_EQ (s.saturator.getMidHighCutoff(), 15968.0f);
    EXPECT_NEAR (s.saturator.getLowMidCutoff(), 500.0f, 1.0f);
}

TEST (MultibandSaturator, FormulaModesFollowWhatTheFormulaReads)
{
    struct Case
    {
        const char* text;
        int mode;
    };
    // Mode 0 means that no formula is used, 1 that it is read from a table, 2 that it is evaluated
    // for each sample. A table can only stand for a function of x at given knob values, so a
    // formula that depends on time, its own past or chance falls to mode 2.
    const Case cases[] = {
        {"", 0},                       // nothing to compile
        {"   \n\t ", 0},               // white space only
        {"x *", 0},                    // does not compile
        {"x * lfo", 0},                // reads a modulation input
        {"tanh(x * (1 + 9 * a))", 1},  // smooth in x: tabulated
        {"x * sin(2 * pi * beat)", 2}, // reads the host position
        {"y * 0.5 + x * 0.5", 2},      // reads its previous output
        {"x + 0.01 * rand()", 2},      // random
        {"sin(400 * x)", 2},           // too rough for the table
    };
    for (const auto& c : cases)
    {
        // A new saturator per case keeps the formula of one case from influencing the next. The
        // formula shaper is turned up because a silent one puts off its rendering.
        BoundSaturator s (48000.0, {{"ampFormula", 1.0f}});
        s.setFormula (c.text);
        s.renderSilence();
        EXPECT_EQ (s.saturator.getFormulaMode(), c.mode) << c.text;
    }
}

TEST (MultibandSaturator, KnobChangesRerenderOnlyTheKnobsTheFormulaUses)
{
    BoundSaturator s (48000.0, {{"ampFormula", 1.0f}});
    s.setFormula ("tanh(x * (1 + 9 * a))");
    // Four blocks let the first table be rendered before the baseline is read.
    s.renderSilence (4);
    ASSERT_EQ (s.saturator.getFormulaMode(), 1);
    const int renders = s.saturator.getFormulaRenderCount();

    s.holder.setValue ("ampFormulaB", 0.9f);
    // 40 blocks are 20480 samples, about 0.43 s, which is long enough for a change of B to have
    // arrived. The formula reads only a, so the table must remain as it is.
    s.renderSilence (40);
    EXPECT_EQ (s.saturator.getFormulaRenderCount(), renders);

    s.holder.setValue ("ampFormulaA", 0.1f);
    s.renderSilence (40);
    // Only an increase is required, as a gliding knob may cause several renders on its way. The
    // check of settled then makes sure that rendering stops once the knob has arrived.
    EXPECT_GT (s.saturator.getFormulaRenderCount(), renders);
    const int settled = s.saturator.getFormulaRenderCount();
    s.renderSilence (4);
    EXPECT_EQ (s.saturator.getFormulaRenderCount(), settled);

    // A silent formula shaper waits with its rendering until it can be heard.
    s.holder.setValue ("ampFormula", 0.0f);
    // The count is read only after the shaper has had 40 blocks to become silent; a render during
    // the fade would otherwise be blamed on the knob change that follows.
    s.renderSilence (40);
    const int silent = s.saturator.getFormulaRenderCount();
    s.holder.setValue ("ampFormulaA", 0.7f);
    s.renderSilence (40);
    EXPECT_EQ (s.saturator.getFormulaRenderCount(), silent);
}

TEST (MultibandSaturator, OnlyItsOwnFormulaTextRecompiles)
{
    BoundSaturator s;
    // A ValueTree is a handle to shared data, so edits through this copy reach the tree the
    // saturator is bound to.
    auto state = s.holder.tree().state;
    const int before = s.saturator.getFormulaUpdateCount();
    mf::setFormulaText (state, "other", "x * 2", nullptr); // a new child: recompiles
    // No block is rendered in this test: the update counter moves during the edit of the tree
    // itself.
    EXPECT_EQ (s.saturator.getFormulaUpdateCount(), before + 1);
    mf::setFormulaText (state, "other", "x * 3", nullptr); // another prefix's text: ignored
    EXPECT_EQ (s.saturator.getFormulaUpdateCount(), before + 1);
    s.setFormula ("x * 0.5"); // a new "amp" child, then its text
    // The count goes from 1 to 3 because adding the child and setting its text are two changes.
    // The next edit finds the child in place and adds just one.
    EXPECT_EQ (s.saturator.getFormulaUpdateCount(), before + 3);
    s.setFormula ("x * 0.25");
    EXPECT_EQ (s.saturator.getFormulaUpdateCount(), before + 4);
    state.removeChild (mf::findFormulaNode (state, "other"), nullptr);
    // Adding or removing a child counts whichever prefix it has; only a change of text is told
    // apart by prefix.
    EXPECT_EQ (s.saturator.getFormulaUpdateCount(), before + 5);
}

TEST (MultibandSaturator, AutomaticGainAndAsymmetry)
{
    std::array<double, MultibandSaturator::probeSize> probe{};
    // A sine of amplitude 0.25 with 64 samples per period. The half-sample offset places the
    // points symmetrically around the zero crossings, so none of them is zero.
    for (int k = 0; k < MultibandSaturator::probeSize; ++k)
        probe[(size_t)k] = 0.25f * std::sin (((float)k + 0.5f) * 6.2831855f / 64.0f);

    struct Case
    {
        const char* what;
        double scale, offset, gain;
    };
    // The gain is the level of this probe divided by the level of the output without its mean,
    // held between 1/16 and 4. A scale of 0.5 gives 2; a scale of 100 would give 0.01 and ends at
    // 0.0625; a scale of 0.01 would give 100 and ends at 4. A constant has no level left once its
    // mean is gone, so it gets the upper limit too.
    const Case cases[] = {
        {"identity output keeps its level", 1.0, 0.0, 1.0},
        {"a constant gets the largest gain", 0.0, 0.3, 4.0},
        {"half the level is doubled", 0.5, 0.0, 2.0},
        {"a DC offset does not count", 1.0, 0.7, 1.0},
        {"far too loud is limited", 100.0, 0.0, 0.0625},
        {"far too quiet is limited", 0.01, 0.0, 4.0},
    };
    for (const auto& c : cases)
    {
        std::array<double, MultibandSaturator::probeSize> out{};
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = probe[k] * c.scale + c.offset;
        EXPECT_NEAR (MultibandSaturator::automaticGain (out.data(), (int)out.size()), c.gain, 1e-6) << c.what;
    }

    // The sign of the amount picks the half that is reduced: a positive amount shrinks negative
    // samples, a negative amount shrinks positive ones, and the other half passes unchanged. The
    // factor is 1 minus the size of the amount, so -0.5 at 0.5 becomes -0.25, and at 1 the half
    // disappears.
    EXPECT_EQ (MultibandSaturator::asymmetry (-0.5f, 1.0f), 0.0f);
    EXPECT_EQ (MultibandSaturator::asymmetry (0.5f, 1.0f), 0.5f);
    EXPECT_EQ (MultibandSaturator::asymmetry (0.5f, -1.0f), 0.0f);
    EXPECT_EQ (MultibandSaturator::asymmetry (-0.5f, -1.0f), -0.5f);
    EXPECT_FLOAT_EQ (MultibandSaturator::asymmetry (-0.5f, 0.5f), -0.25f);
}

TEST (MultibandSaturator, AutomaticGainKeepsTheLevelOfAHardDrivenSignal)
{
    const std::initializer_list<std::pair<const char*, float>> hard = {
        {"ampLowSaturation", 30.0f},  {"ampMidSaturation", 30.0f},  {"ampHighSaturation", 30.0f},
        {"ampLowPreAsymmetry", 0.0f}, {"ampMidPreAsymmetry", 0.0f}, {"ampHighPreAsymmetry", 0.0f}};
    const auto in = qs::test::makeSine (1000.0, 48000.0, 48000, 0.25f);
    BoundSaturator plain (48000.0, hard);
    BoundSaturator levelled (48000.0, hard);
    // Switched on after prepare, so the gain has to find its value while the signal runs; the
    // levels are therefore taken from the second half of the render.
    levelled.holder.setValue ("ampAutoGain", 1.0f);
    const auto inDb = qs::test::toDb (qs::test::rmsOf (in.data() + 24000, 24000));
    const auto plainOut = plain.render (in);
    const auto levelledOut = levelled.render (in);
    const auto plainDb = qs::test::toDb (qs::test::rmsOf (plainOut.data() + 24000, 24000));
    const auto levelledDb = qs::test::toDb (qs::test::rmsOf (levelledOut.data() + 24000, 24000));
    // The levelled output must be nearer to the input than the plain one. Without this comparison
    // the 3 dB check could pass on settings that hardly change the level at all.
    EXPECT_LT (std::abs (levelledDb - inDb), std::abs (plainDb - inDb));
    EXPECT_NEAR (levelledDb, inDb, 3.0);
}

// The alias list follows from folding around multiples of 48 kHz: the 5th harmonic at 25 kHz lands
// on 23 kHz, the 7th at 35 kHz on 13 kHz, and so on up to the 19th at 95 kHz, which lands on 1
// kHz. None of these is a multiple of 5 kHz, so the tone's real harmonics do not enter the sum.
TEST (MultibandSaturator, OversamplingLowersAliasesOfAHardDrivenSine)
{
    // 5 kHz at 48 kHz: odd harmonics above 24 kHz fold back to frequencies that are no harmonic.
    const double aliases[] = {23000.0, 13000.0, 3000.0, 7000.0, 17000.0, 21000.0, 11000.0, 1000.0};
    const auto aliasDb = [&] (int index)
    {
        BoundSaturator s (48000.0, {{"ampLowSaturation", 40.0f},
                                    {"ampMidSaturation", 40.0f},
                                    {"ampHighSaturation", 40.0f},
                                    {"ampMidPreAsymmetry", 0.0f}});
        // With the separate anti-aliasing off, the difference between the two runs comes from
        // oversampling alone.
        s.saturator.setAntiAliasing (false);
        s.saturator.setOversampling (index);
        const auto out = s.render (qs::test::makeSine (5000.0, 48000.0, 48000, 0.5f));
        // The aliases are added as powers, hence 10 and not 20 in the conversion to dB. The
        // measured 24000 samples hold whole periods of the sine and of every listed alias.
        double power = 0.0;
        for (double f : aliases)
            power += std::pow (qs::test::amplitudeAt (out.data() + 24000, 24000, f, 48000.0), 2.0);
        return 10.0 * std::log10 (power);
    };
    const double at1x = aliasDb (0), at16x = aliasDb (4);
    EXPECT_LT (at16x, at1x - 20.0) << "1x " << at1x << " dB, 16x " << at16x << " dB";
}

TEST (MultibandSaturator, NonFiniteOutputBecomesZeroAndTheNextBlockStartsClean)
{
    BoundSaturator s;
    auto in = qs::test::makeSine (300.0, 48000.0, block, 0.5f);
    // render copies the signal to both channels, so the NaN enters left and right.
    in[100] = std::numeric_limits<float>::quiet_NaN();
    const int resets = s.saturator.getResetCount();
    const auto out = s.render (in);
    EXPECT_TRUE (qs::test::allFinite (out.data(), block));
    EXPECT_GT (s.saturator.getResetCount(), resets);
    // A NaN kept in a recursive filter would feed back into every later sample. Clean input giving
    // finite output shows that the reset removed it, and the level check rules out an effect that
    // merely went silent.
    const auto clean = s.render (qs::test::makeSine (300.0, 48000.0, 8 * block, 0.5f));
    EXPECT_TRUE (qs::test::allFinite (clean.data(), (int)clean.size()));
    EXPECT_GT (qs::test::rmsOf (clean.data() + 4 * block, 4 * block), 0.05);
}

TEST (MultibandSaturator, HandOversAndARepeatedPrepareAllocateNothing)
{
    BoundSaturator s (48000.0, {{"ampFormula", 1.0f}, {"ampWsMix", 1.0f}});
    s.setFormula ("x * sin(2 * pi * beat)");
    // The preset and the factor are left pending, with no block rendered in between, so the
    // counted calls below include taking them over.
    s.saturator.getCurve().setPreset (5);
    s.saturator.setOversampling (4);
    // The buffers are allocated here, ahead of the counters, so that they do not count.
    auto left = qs::test::makeSine (300.0, 48000.0, 4 * block, 0.5f), right = left;
    {
        // This inner scope ends the first counter before the second starts, which keeps the two
        // results apart.
        qs::test::AllocationCounter counter;
        s.saturator.prepare (48000.0, block);
        EXPECT_EQ (counter.count(), 0u) << "prepare";
    }
    qs::test::AllocationCounter counter;
    for (int start = 0; start < 4 * block; start += block)
        s.saturator.processStereo (left.data() + start, right.data() + start, block);
    EXPECT_EQ (counter.count(), 0u);
    // Proof that the hand-overs took place; a count of zero would mean little if the changes were
    // still waiting.
    EXPECT_EQ (s.saturator.getOversamplingIndex(), 4);
    EXPECT_EQ (s.saturator.getFormulaMode(), 2);
}

TEST (MultibandSaturator, CurveEditCrossfadesAcrossOneBlockWhileTheCurveIsHeard)
{
    // The curve shaper alone at 1x, with linear settings: the output follows the curve.
    const std::initializer_list<std::pair<const char*, float>> curveOnly = {
        {"ampSatMix", 0.0f},           {"ampWsMix", 1.0f},           {"ampLowMidSplit", 20.0f},
        {"ampMidHighSplit", 22000.0f}, {"ampLowPreAsymmetry", 0.0f}, {"ampMidPreAsymmetry", 0.0f},
        {"ampHighPreAsymmetry", 0.0f}};
    // Two equal saturators run side by side, and only one gets the edit. Comparing them cancels
    // the phase shift of the crossover, which a comparison with the input would have to model.
    BoundSaturator reference (48000.0, curveOnly), edited (48000.0, curveOnly);
    for (auto* s : {&reference, &edited})
    {
        s->saturator.setOversampling (0);
        s->saturator.setAntiAliasing (false);
        s->saturator.getCurve().setPreset (0);
        s->renderSilence();
    }
    const auto in = qs::test::makeSine (1000.0, 48000.0, 8 * block, 0.5f);
    const auto firstHalf = std::vector<float> (in.begin(), in.begin() + 4 * block);
    // Both outputs are dropped; the point is that the two filter states are equal when the curve
    // is edited.
    reference.render (firstHalf);
    edited.render (firstHalf);

    edited.saturator.getCurve().drawLine (-1.0f, 1.0f, 1.0f, -1.0f); // y = -x
    const auto secondHalf = std::vector<float> (in.begin() + 4 * block, in.end());
    const auto expected = reference.render (secondHalf);
    const auto got = edited.render (secondHalf);
    for (int s = 0; s < block; s += 37)
    {
        // The old curve fades out as the new one fades in: expected * (1 - ramp) - expected * ramp
        // = expected * (1 - 2 * ramp). The factor starts at about 0.996, passes zero at sample
        // 255, where ramp is 0.5, and ends at -1 with the block. This relies on preset 0 being the
        // straight line y = x.
        const float ramp = (float)(s + 1) / (float)block;
        EXPECT_NEAR (got[(size_t)s], expected[(size_t)s] * (1.0f - 2.0f * ramp), 0.01f) << s;
    }
    // After that one block the old curve must be gone completely. The step of 53 samples visits
    // different points of the sine's 48-sample period.
    for (int s = block; s < 4 * block; s += 53)
        EXPECT_NEAR (got[(size_t)s], -expected[(size_t)s], 0.01f) << s;
}

TEST (MultibandSaturator, TransitionRunsTheChangeInSilenceAndResetsBeforeFadingBackIn)
{
    BoundSaturator s;
    auto& transition = s.saturator.getTransitionFade();
    bool changed = false;
    // Starting the transition must not run the change yet, since the signal is still audible. The
    // lambda writes to a local by reference, so it has to run before the test returns.
    ASSERT_TRUE (transition.tryStart ([&] { changed = true; }));
    const auto in = qs::test::makeSine (300.0, 48000.0, block, 0.5f);
    s.render (in); // fades out
    // Runs the waiting change right here on the test's thread instead of leaving it to a message
    // loop.
    transition.handleUpdateNowIfNeeded();
    EXPECT_TRUE (changed);
    // Read after the change but before the next block, which shows that the one reset happens
    // during rendering. Four blocks cover the reset and the fade, and out keeps only the last of
    // them.
    const int resets = s.saturator.getResetCount();
    std::vector<float> out;
    for (int k = 0; k < 4; ++k)
        out = s.render (in);
    EXPECT_EQ (s.saturator.getResetCount(), resets + 1);
    EXPECT_FALSE (transition.isActive());
    EXPECT_GT (qs::test::rmsOf (out.data(), block), 0.05);
}

namespace
{
// One row of the reference table. Rows are filled by position, so a row that needs halfway has to
// spell out the fields in front of it, and a field inserted in the middle would shift the values
// of existing rows.
struct SaturatorRender
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    int oversampling = 2;
    int blockSize = 512;
    bool antiAliasing = true;
    bool mono = false;
    const char* formula = "";
    // Moved halfway through, as automation would.
    std::vector<std::pair<const char*, float>> halfway = {};
};

const std::vector<SaturatorRender>& saturatorRenders()
{
    // Built once on first use, so the returned reference stays valid. The name of a row also
    // selects its stored reference; renaming one breaks that link.
    static const std::vector<SaturatorRender> cases = {
        {"saturator-default", {}},
        // Driven bands with asymmetry and some clean signal, odd blocks; the curve comes in halfway.
        {"saturator-driven",
         {{"ampLowMidSplit", 300.0f},
          {"ampMidHighSplit", 3000.0f},
          {"ampLowSaturation", 24.0f},
          {"ampMidSaturation", 12.0f},
          {"ampHighSaturation", 18.0f},
          {"ampLowPreAsymmetry", 0.5f},
          {"ampMidPreAsymmetry", -0.5f},
          {"ampHighDry", 0.3f},
          {"ampB", 0.3f}},
         2,
         100,
         true,
         false,
         "",
         {{"ampWsMix", 0.7f}, {"ampLowSaturation", 6.0f}, {"ampMidWet", 0.4f}, {"ampB", 3.0f}}},
        {"saturator-1x-plain",
         {{"ampLowSaturation", 30.0f}, {"ampMidSaturation", 30.0f}, {"ampHighSaturation", 30.0f}},
         0,
         64,
         false},
        // Every shaper at 16x with the automatic gain, a formula evaluated per sample.
        {"saturator-16x-shapers",
         {{"ampLowSaturation", 24.0f},
          {"ampMidSaturation", 24.0f},
          {"ampHighSaturation", 24.0f},
          {"ampWsMix", 0.5f},
          {"ampFormula", 0.5f},
          {"ampAutoGain", 1.0f}},
         4,
         256,
         true,
         false,
         "tanh(x * (1 + 9 * a)) + 0.1 * sin(2 * pi * beat) * y",
         {{"ampFormulaA", 0.9f}, {"ampFormula", 1.0f}}},
        // A tabulated formula on one channel at 2x, brought in halfway.
        {"saturator-2x-mono-formula",
         {{"ampMidSaturation", 18.0f}, {"ampLowDry", 0.5f}},
         1,
         512,
         true,
         true,
         "x - x^3 / 3",
         {{"ampFormula", 0.8f}}},
    };
    return cases;
}

// Renders one row from a new saturator. The settings, formula and factor go in after the
// constructor's prepare, and the second prepare replaces its block size of 512 with the row's own.
juce::AudioBuffer<float> renderSaturator (const SaturatorRender& c)
{
    BoundSaturator s;
    for (const auto& [id, value] : c.settings)
        s.holder.setValue (id, value);
    if (juce::String (c.formula).isNotEmpty())
        s.setFormula (c.formula);
    s.saturator.setOversampling (c.oversampling);
    s.saturator.setAntiAliasing (c.antiAliasing);
    s.saturator.prepare (48000.0, c.blockSize);

    constexpr int length = 12000;
    auto buffer = qs::test::referenceTestSignal (length);
    // In mono the saturator gets no right channel at all. The clear keeps the test signal out of
    // channel 1, which would otherwise remain untouched in the compared buffer.
    if (c.mono)
        buffer.clear (1, 0, length);
    for (int start = 0; start < length; start += c.blockSize)
    {
        // True for exactly one block, the first that starts at or after sample 6000. With blocks
        // of 512 that is 6144, as the one before starts at 5632; with blocks of 100 it is 6000
        // itself. The changes thus land at a fixed place that depends on the block size.
        if (start >= length / 2 && start - c.blockSize < length / 2)
            for (const auto& [id, value] : c.halfway)
                s.holder.setValue (id, value);
        // 12000 is no multiple of most of the block sizes, so the last block is cut: at 512 it
        // holds 224 samples.
        const int n = std::min (c.blockSize, length - start);
        s.saturator.processStereo (buffer.getWritePointer (0, start),
                                   c.mono ? nullptr : buffer.getWritePointer (1, start), n);
    }
    return buffer;
}
} // namespace

// Work saved in the oversampled loop must not change a sample.
TEST (MultibandSaturator, FixedSettingsRenderAsTheStoredReferences)
{
    const bool rewrite = std::getenv ("TORMIVEX2_WRITE_RENDERS") != nullptr;
    for (const auto& c : saturatorRenders())
    {
        const auto out = renderSaturator (c);
        float worst = 0.0f;
        bool compared = false;
        qs::test::compareWithReference (c.name, out, worst, compared);
        // Without a comparison worst says nothing about the render, so the checks below are
        // skipped.
        if (!compared)
            continue;
#if JUCE_MINGW
        // MinGW's tanh, exp and pow differ from glibc's in the last place, and the driven shapers
        // and their 16-fold oversampling carry that into the output: up to about 0.001.
        const auto tolerance =
            juce::String (c.name) == "saturator-driven" || juce::String (c.name) == "saturator-16x-shapers"
                ? 0.002f
                : 1.0e-6f;
#else
        const auto tolerance = 1.0e-6f;
#endif
        EXPECT_LE (worst, tolerance) << c.name;
        // A reference that was stored silent would match a silent render; this demands an audible
        // output on the left channel.
        EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.05f) << c.name;
    }
    // Makes a run that rewrites the references fail on purpose, so that it cannot be mistaken for
    // a passed comparison.
    EXPECT_FALSE (rewrite) << "reference renders rewritten; run again without TORMIVEX2_WRITE_RENDERS";
}
