/*
 * Exercises the shared effect base through a probe effect: how settings bind to a parameter tree,
 * and how blocks are faded, skipped, metered and guarded. The fixture holds a tree with settings
 * under two prefixes and one probe. A typical test sets values in the tree, binds the probe with
 * setState, prepares it, processes a block in place and then reads the probe's public fields and
 * call counters. Control smoothing is shared state that the fixture turns off for the length of a
 * test, because several checks compare exact values. The last test uses its own small effect for
 * settings read from outside the effect's prefix.
 */
#include <gtest/gtest.h>

#include "core/SharedSettingsValues.h"
#include "dsp/dynamics_eq/ProbeEffect.h"
#include "support/EffectTestRegistry.h"
#include "support/SignalTools.h"

#include <limits>

using qs::test::ProbeEffect;

QS_REGISTER_EFFECT_TEST (Probe, qs::test::boundEffect<ProbeEffect> ([] { return ProbeEffect::makeLayout(); },
                                                                    "probe"));
// This layout starts the probe as a low-pass, so the registered checks also cover an effect that
// carries state between samples.
QS_REGISTER_EFFECT_TEST (LowPassProbe, qs::test::boundEffect<ProbeEffect> (
                                           [] { return ProbeEffect::makeLayout ("probe", 1); }, "probe"));

namespace
{
// The second set has no invert or mode setting, which the missing-parameter test relies on. Its
// gain starts at 0.5 where the first set's starts at 1, so the gain shows which prefix is bound.
juce::AudioProcessorValueTreeState::ParameterLayout twoProbes()
{
    auto layout = ProbeEffect::makeLayout ("probe");
    layout.add (qs::test::makeBoolParameter ("probe2Enabled", false));
    layout.add (qs::test::makeFloatParameter ("probe2Gain", 0.0f, 2.0f, 0.5f));
    return layout;
}

class EffectPattern : public ::testing::Test
{
protected:
    // Without smoothing a new gain applies from the first sample. The destructor publishes 9 ms
    // again so that later tests in the process do not inherit the zero.
    EffectPattern() { qs::publishControlSmoothingMs (0.0f); }
    ~EffectPattern() override { qs::publishControlSmoothingMs (9.0f); }

    // The switch is set in the tree first, so setState already reads the effect as on when prepare
    // runs. The gain stays at its default, and 512 is the longest prepared block.
    void switchOn()
    {
        holder.setValue ("probeEnabled", 1.0f);
        probe.setState (&holder.tree(), "probe");
        probe.prepare (48000.0, 512);
    }

    // Declared before the probe and so destroyed after it: the tree must outlive the effect bound
    // to it.
    qs::test::ParameterTreeHolder holder{twoProbes()};
    ProbeEffect probe;
};
} // namespace

TEST_F (EffectPattern, AttachReadsCurrentValuesAndChangesReachTheEffect)
{
    holder.setValue ("probeGain", 1.5f);
    holder.setValue ("probeMode", 1.0f);
    probe.setState (&holder.tree(), "probe");
    EXPECT_EQ (probe.gain.target, 1.5f);
    EXPECT_EQ (probe.gain.rangeMax, 2.0f);
    EXPECT_EQ (probe.mode.load(), 1);
    EXPECT_FALSE (probe.isEnabled());

    holder.setValue ("probeEnabled", 1.0f);
    holder.setValue ("probeInvert", 1.0f);
    holder.setValue ("probeGain", 0.25f);
    EXPECT_TRUE (probe.isEnabled());
    EXPECT_TRUE (probe.invert.load());
    EXPECT_EQ (probe.gain.target, 0.25f);
    // The gain was the last value changed, so its index is the last one reported.
    EXPECT_EQ (probe.lastStoredIndex, ProbeEffect::gainParam);
}

TEST_F (EffectPattern, ForeignIdentifierChangesNothing)
{
    probe.setState (&holder.tree(), "probe");
    const int stored = probe.storedCalls;
    // Near misses: another prefix, no prefix, an extra letter at either end, and an empty name.
    // Had one matched, the gain would have become 0 instead of staying at 1.
    for (const char* id : {"probe2Gain", "Gain", "probeGainX", "xprobeGain", ""})
        probe.parameterChanged (id, 0.0f);
    EXPECT_EQ (probe.storedCalls, stored);
    EXPECT_EQ (probe.gain.target, 1.0f);
}

TEST_F (EffectPattern, MissingParameterKeepsDefaultAndOthersStillBind)
{
    holder.setValue ("probe2Gain", 1.75f);
    probe.setState (&holder.tree(), "probe2"); // the tree has no "probe2Invert" or "probe2Mode"
    EXPECT_EQ (probe.gain.target, 1.75f);
    EXPECT_FALSE (probe.invert.load());
    EXPECT_EQ (probe.mode.load(), 0);
    // Binding must go on past the missing settings and also listen for later changes, not just
    // read the first value.
    holder.setValue ("probe2Gain", 0.5f);
    EXPECT_EQ (probe.gain.target, 0.5f);
}

TEST_F (EffectPattern, RebindingWithAnotherPrefixDetachesTheFirstBinding)
{
    probe.setState (&holder.tree(), "probe");
    probe.setState (&holder.tree(), "probe2");
    holder.setValue ("probeGain", 1.9f);
    // 0.5 is the starting value of probe2Gain. A listener left over from the first binding would
    // have made it 1.9.
    EXPECT_EQ (probe.gain.target, 0.5f);
    holder.setValue ("probe2Gain", 1.25f);
    EXPECT_EQ (probe.gain.target, 1.25f);
    EXPECT_EQ (probe.getParameterId (ProbeEffect::gainParam), "probe2Gain");
}

TEST_F (EffectPattern, ChoiceIsTruncatedAndLimited)
{
    probe.setState (&holder.tree(), "probe");
    struct Case
    {
        float value;
        int expected;
    };
    // 1.99 gives 1, so the value is cut and not rounded; 2 and -3 are held to the probe's range of
    // 0 to 1. NaN must be caught before the conversion, because turning it into an int is
    // undefined.
    for (auto c : {Case{0.9f, 0}, Case{1.99f, 1}, Case{2.0f, 1}, Case{-3.0f, 0},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        probe.parameterChanged ("probeMode", c.value);
        EXPECT_EQ (probe.mode.load(), c.expected) << c.value;
    }
}

TEST_F (EffectPattern, SwitchedOffAndFadedOutBlocksPassUnchangedAndUnmetered)
{
    switchOn();
    holder.setValue ("probeGain", 0.5f);
    probe.meteringEnabled = true;
    auto block = qs::test::makeSine (440.0, 48000.0, 512, 0.5f);
    probe.processMono (block.data(), 512);
    // A sine of amplitude 0.5 at gain 0.5 peaks at 0.25, while the input peak is taken before the
    // gain.
    EXPECT_NEAR (probe.outputPeak, 0.25f, 1e-3f);
    EXPECT_NEAR (probe.inputPeak, 0.5f, 1e-3f);

    holder.setValue ("probeEnabled", 0.0f);
    block = qs::test::makeSine (440.0, 48000.0, 512, 0.5f);
    probe.processMono (block.data(), 512); // fade-out over 256 samples, then dry
    // Counted after the fade-out block, which still runs the effect, so the next block must add no
    // call.
    const int calls = probe.processCalls;

    const auto input = qs::test::makeSine (440.0, 48000.0, 512, 0.9f);
    block = input;
    probe.processMono (block.data(), 512);
    EXPECT_EQ (block, input);
    EXPECT_EQ (probe.processCalls, calls);
    // The skipped block peaks at 0.9, so a reading still at 0.5 shows that it was not metered.
    EXPECT_NEAR (probe.inputPeak, 0.5f, 1e-3f);
}

TEST_F (EffectPattern, FirstBlockAfterSkippedBlocksStartsFromACleanState)
{
    switchOn();
    holder.setValue ("probeEnabled", 0.0f);
    std::vector<float> block (512, 1.0f);
    probe.processMono (block.data(), 512);
    probe.processMono (block.data(), 512); // skipped
    // Taken once the skipped block is past, so the one extra reset belongs to switching on again.
    const int resets = probe.resetCalls;
    holder.setValue ("probeEnabled", 1.0f);
    probe.processMono (block.data(), 512);
    EXPECT_EQ (probe.resetCalls, resets + 1);
}

TEST_F (EffectPattern, NonFiniteOutputIsZeroedAndClearsStateAndLevels)
{
    switchOn();
    // The low-pass mode feeds its state back, so a NaN would stay in it for good without a reset.
    holder.setValue ("probeMode", 1.0f);
    probe.meteringEnabled = true;
    std::vector<float> left (128, 0.5f), right (128, 0.5f);
    probe.processStereo (left.data(), right.data(), 128);
    // The clean block must raise the peak first, or the zero peaks checked later would prove
    // nothing.
    EXPECT_GT (probe.outputPeak, 0.0f);

    left.assign (128, 0.5f);
    right.assign (128, 0.5f);
    left[10] = std::numeric_limits<float>::quiet_NaN();
    const int resets = probe.resetCalls;
    probe.processStereo (left.data(), right.data(), 128);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 128));
    // One bad sample in one channel costs a single reset for the whole block.
    EXPECT_EQ (probe.resetCalls, resets + 1);
    EXPECT_EQ (probe.outputPeak, 0.0f);
    EXPECT_EQ (probe.inputPeak, 0.0f);
    EXPECT_EQ (probe.state[0], 0.0f);
}

TEST_F (EffectPattern, BlocksLongerThanPreparedAreProcessedInPieces)
{
    switchOn(); // prepared for 512
    holder.setValue ("probeGain", 0.5f);
    holder.setValue ("probeEnabled", 0.0f); // a fade runs, so the dry copy is in use
    std::vector<float> block (2000, 1.0f);
    // With 512 prepared, 2000 samples need pieces of 512, 512, 512 and 464.
    probe.processMono (block.data(), 2000);
    // The fade begins fully wet, so the first sample has the gain of 0.5. The last one lies far
    // beyond the 256-sample fade and is dry.
    EXPECT_EQ (block[0], 0.5f);
    EXPECT_EQ (block[1999], 1.0f);
}

TEST_F (EffectPattern, UnpreparedEffectPassesAudioThrough)
{
    holder.setValue ("probeEnabled", 1.0f);
    // A gain of 0 would silence the block if the effect ran, so the unchanged 0.7 shows that it
    // did not.
    holder.setValue ("probeGain", 0.0f);
    probe.setState (&holder.tree(), "probe");
    std::vector<float> block (64, 0.7f);
    probe.processMono (block.data(), 64);
    EXPECT_EQ (block[63], 0.7f);
}

TEST_F (EffectPattern, PrepareClearsPeaksUnlessTheEffectKeepsThem)
{
    for (bool keep : {false, true})
    {
        struct KeepingProbe : ProbeEffect
        {
            explicit KeepingProbe (bool k) { keepsPeaksAcrossPrepare = k; }
        } effect (keep);
        holder.setValue ("probeEnabled", 1.0f);
        effect.setState (&holder.tree(), "probe");
        effect.prepare (48000.0, 256);
        effect.meteringWanted = true;
        std::vector<float> block (256, 0.5f);
        effect.processMono (block.data(), 256);
        ASSERT_GT (effect.outputPeak, 0.0f);
        const int resets = effect.resetCalls;
        effect.prepare (96000.0, 256);
        // The flag decides just the peaks; the state reset checked next must happen in both
        // passes.
        EXPECT_EQ (effect.outputPeak > 0.0f, keep);
        EXPECT_EQ (effect.resetCalls, resets + 1);
    }
}

namespace
{
// An effect with a plain value, a setting under the shared prefix and one under a whole identifier.
class SharedSettingsProbe : public qs::dsp::EffectBase
{
public:
    SharedSettingsProbe() : EffectBase ("own")
    {
        addValue ("Level", level);
        // The index returned by addChoice marks this one setting to be looked up as shared prefix
        // plus "Range".
        readUnderSharedPrefix (addChoice ("Range", range, 0, 2));
        reference = addValue ("Reference", referencePitch);
    }
    // Detaches here because this class's members are gone by the time the base destructor runs,
    // and a parameter change arriving then would write to them.
    ~SharedSettingsProbe() override { detachFromState(); }

    void bindReference (const juce::String& id) { setWholeIdentifier (reference, id); }

    std::atomic<float> level{0.0f}, referencePitch{440.0f};
    std::atomic<int> range{0};
    int storedWhileAttaching = 0, storedOtherwise = 0;

private:
    // Sorts each stored value by whether it came from binding or from a later change, so the test
    // can count the two apart.
    void parameterStored (int, float) override { ++(isAttaching() ? storedWhileAttaching : storedOtherwise); }
    void processEffect (float*, float*, int) noexcept override {}
    int reference = -1;
};
} // namespace

TEST (EffectBaseSharedSettings, SharedPrefixAndWholeIdentifierBindWhereTheyAreAsked)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeFloatParameter ("ownLevel", 0.0f, 1.0f, 0.25f));
    // ownRange and pitchRange start at different choices, 1 and 2, so the value read tells which
    // of them was bound.
    layout.add (qs::test::makeChoiceParameter ("ownRange", {"a", "b", "c"}, 1));
    layout.add (qs::test::makeChoiceParameter ("pitchRange", {"a", "b", "c"}, 2));
    layout.add (qs::test::makeFloatParameter ("tunerBase", 400.0f, 500.0f, 432.0f));
    qs::test::ParameterTreeHolder holder (std::move (layout));

    SharedSettingsProbe probe;
    // Prefix and whole identifier are set before setState, so the first binding already uses them
    // and each of the three settings is stored once.
    probe.setSharedPrefix ("pitch");
    probe.bindReference ("tunerBase");
    probe.setState (&holder.tree(), "own");
    EXPECT_EQ (probe.level.load(), 0.25f);
    EXPECT_EQ (probe.range.load(), 2) << "read under the shared prefix, not as ownRange";
    EXPECT_EQ (probe.referencePitch.load(), 432.0f);
    EXPECT_EQ (probe.storedWhileAttaching, 3);
    EXPECT_EQ (probe.storedOtherwise, 0);

    // Changes a parameter that is not bound at this point. It must neither alter the range nor be
    // counted, which is why three changes are expected below and not four.
    holder.setValue ("ownRange", 0.0f);
    EXPECT_EQ (probe.range.load(), 2);
    holder.setValue ("pitchRange", 1.0f);
    holder.setValue ("tunerBase", 450.0f);
    holder.setValue ("ownLevel", 0.75f);
    EXPECT_EQ (probe.range.load(), 1);
    EXPECT_EQ (probe.referencePitch.load(), 450.0f);
    EXPECT_EQ (probe.level.load(), 0.75f);
    EXPECT_EQ (probe.storedOtherwise, 3);

    // Without a shared prefix the setting is the effect's own again; an empty identifier binds nothing.
    probe.setSharedPrefix ({});
    probe.bindReference ({});
    // Clearing the prefix on a bound effect reads the setting again at once: 0 is what ownRange
    // was set to while it was unbound.
    EXPECT_EQ (probe.range.load(), 0);
    holder.setValue ("tunerBase", 410.0f);
    // The unbound setting keeps its last value, 450, and does not return to its default of 440.
    EXPECT_EQ (probe.referencePitch.load(), 450.0f);
}
