// What the tremolo, the phaser and the flanger share: linked rates and tempo-synced rates.
#include <gtest/gtest.h>

#include "dsp/modulation_space/Flanger.h"
#include "dsp/modulation_space/Phaser.h"
#include "dsp/modulation_space/Tremolo.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SignalTools.h"

namespace
{
// Drives the tremolo, phaser and flanger through a bound harness and checks which rates their left
// and right LFOs follow. Values set on the harness's holder reach the effect, and the checks read
// either the rendered channels or the rate targets. The linked test compares whole renders, while
// the typed test renders nothing and takes one effect through a chain of tempo and note changes,
// where each step builds on the state the step before it left.
constexpr double rate = 48000.0;

// Renders the same sine into both channels with different left and right rates; true when both
// channels come out the same.
template <typename Effect>
bool channelsMatch (const juce::String& prefix, bool linked,
                    std::vector<std::pair<juce::String, float>> values)
{
    qs::test::BoundEffectHarness<Effect> rig (qs::test::productLayout, prefix);
    rig.holder.setValue (prefix + "LeftRate", 1.0f);
    rig.holder.setValue (prefix + "RightRate", 3.0f);
    rig.holder.setValue (prefix + "RateLinked", linked ? 1.0f : 0.0f);
    for (const auto& [suffix, value] : values)
        rig.holder.setValue (prefix + suffix, value);
    rig.effect->prepare (rate, 1024);
    // 48128 is 94 × 512, so every call gets a full block. That is about one second: unlinked, the
    // left LFO makes about one cycle and the right one three.
    auto left = qs::test::makeSine (700.0, rate, 48128, 0.5f), right = left;
    for (int start = 0; start < 48128; start += 512)
        rig.effect->processStereo (left.data() + start, right.data() + start, 512);
    return left == right;
}
} // namespace

TEST (LfoEffects, LinkedRatesGiveBothChannelsTheLeftLfo)
{
    // Must stay a named local: it has to outlive every harness built below.
    qs::test::ScopedControlSmoothing noSmoothing{0.0f};
    using Values = std::vector<std::pair<juce::String, float>>;
    const Values tremolo{{"Depth", 1.0f}};
    const Values barberpole{{"Mode", 1.0f}, {"Feedback", 0.5f}};
    const Values sweep{{"Feedback", 0.5f}, {"Mix", 0.7f}};

    EXPECT_TRUE (channelsMatch<qs::dsp::Tremolo> ("tremolo", true, tremolo));
    // The unlinked case shows that this input can tell the two rates apart; without it, an effect
    // that ignored its rates would pass the linked check.
    EXPECT_FALSE (channelsMatch<qs::dsp::Tremolo> ("tremolo", false, tremolo));
    for (const auto& values : {sweep, barberpole})
    {
        EXPECT_TRUE (channelsMatch<qs::dsp::Phaser> ("phaser", true, values));
        EXPECT_FALSE (channelsMatch<qs::dsp::Phaser> ("phaser", false, values));
        EXPECT_TRUE (channelsMatch<qs::dsp::Flanger> ("flanger", true, values));
        EXPECT_FALSE (channelsMatch<qs::dsp::Flanger> ("flanger", false, values));
    }
}

template <typename Effect> class SyncedRateTargets : public ::testing::Test
{
};
using RateTargetEffects = ::testing::Types<qs::dsp::Tremolo, qs::dsp::Phaser>;
TYPED_TEST_SUITE (SyncedRateTargets, RateTargetEffects);

TYPED_TEST (SyncedRateTargets, FollowTheNoteValuesAndTempoAndReturnToTheTreeWhenSyncEnds)
{
    // Any type but Tremolo gets the phaser's prefix, so a third effect in the list needs its own
    // branch.
    const juce::String prefix = std::is_same_v<TypeParam, qs::dsp::Tremolo> ? "tremolo" : "phaser";
    qs::test::BoundEffectHarness<TypeParam> rig (qs::test::productLayout, prefix);
    auto& e = *rig.effect;
    rig.holder.setValue (prefix + "LeftRate", 3.0f);
    rig.holder.setValue (prefix + "RightRate", 4.0f);
    rig.holder.setValue (prefix + "LeftNoteValue", 7.0f);   // 1/4
    rig.holder.setValue (prefix + "RightNoteValue", 13.0f); // 1/16

    e.updateTempo (120.0);
    EXPECT_EQ (e.leftRate.target, 3.0f); // sync off: the tempo changes nothing
    rig.holder.setValue (prefix + "TempoSync", 1.0f);
    // Switching sync on applies the tempo given earlier, with no new updateTempo call. 120 BPM is
    // 2 quarters a second, and 4 sixteenths to each quarter make 8.
    EXPECT_FLOAT_EQ (e.leftRate.target, 2.0f);
    EXPECT_FLOAT_EQ (e.rightRate.target, 8.0f);

    e.updateTempo (60.0);
    EXPECT_FLOAT_EQ (e.leftRate.target, 1.0f);
    EXPECT_FLOAT_EQ (e.rightRate.target, 4.0f);
    e.updateTempo (0.0); // no tempo: the last one stays
    EXPECT_EQ (e.getTempo(), 60.0);
    EXPECT_FLOAT_EQ (e.leftRate.target, 1.0f);

    // A note value changed during sync takes effect at once, with the kept 60 BPM: 2 eighths a
    // second.
    rig.holder.setValue (prefix + "LeftNoteValue", 10.0f); // 1/8
    EXPECT_FLOAT_EQ (e.leftRate.target, 2.0f);

    rig.holder.setValue (prefix + "TempoSync", 0.0f);
    EXPECT_EQ (e.leftRate.target, 3.0f);
    EXPECT_EQ (e.rightRate.target, 4.0f);
}
