/*
 * Checks how the multiband compressor follows a parameter tree once setState has bound it to a
 * prefix. Values are written to the tree and read back from the inner compressors, the outer band
 * settings or the processed audio. The last test compares the ranges of an unbound compressor with
 * those in the layout.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "processor/QsEffectAudioProcessor.h"
#include "support/ParameterTreeHolder.h"
#include "support/SignalTools.h"

using qs::dsp::MultibandCompressor;

namespace
{
// Members are destroyed in reverse order, so the compressor goes first, while the tree it is bound
// to still exists. Keep the holder declared above it.
struct Bound
{
    qs::test::ParameterTreeHolder holder{QsEffectAudioProcessor::createParameterLayout()};
    MultibandCompressor compressor;
};
} // namespace

TEST (MultibandCompressorBinding, EachInnerCompressorListensUnderItsBandPrefix)
{
    Bound b;
    b.compressor.setState (&b.holder.tree(), "comp");
    // The id is built from the stage prefix, the band name and the inner parameter: comp + Low +
    // Threshold.
    b.holder.setValue ("compLowThreshold", -30.0f);
    b.holder.setValue ("compMasterRatio", 8.0f);
    b.holder.setValue ("compHighSolo", 1.0f);
    b.holder.setValue ("compMidOutput", -6.0f);
    EXPECT_FLOAT_EQ (b.compressor.getCompressor (MultibandCompressor::low).threshold.target, -30.0f);
    EXPECT_FLOAT_EQ (b.compressor.getCompressor (MultibandCompressor::master).ratio.target, 8.0f);
    EXPECT_TRUE (b.compressor.bandSolo[MultibandCompressor::high].load());
    // The output level is set in decibels but held as a linear factor: 10^(-6/20) = 0.501187.
    EXPECT_NEAR (b.compressor.bandGain[MultibandCompressor::mid].load(), 0.501187f, 1e-5f);

    // The stage's own "compThreshold" belongs to no inner compressor.
    b.holder.setValue ("compThreshold", -50.0f);
    // The master threshold keeps its -12 dB, so an id without a band name does not reach it.
    EXPECT_FLOAT_EQ (b.compressor.getCompressor (MultibandCompressor::master).threshold.target, -12.0f);
}

TEST (MultibandCompressorBinding, EnabledSwitchesTheEffectAndAllFourCompressors)
{
    Bound b;
    b.compressor.setState (&b.holder.tree(), "comp2");
    EXPECT_FALSE (b.compressor.isEnabled());
    b.holder.setValue ("comp2Enabled", 1.0f);
    EXPECT_TRUE (b.compressor.isEnabled());
    for (int band = 0; band < 4; ++band)
        EXPECT_TRUE (b.compressor.getCompressor (band).isEnabled()) << band;
}

TEST (MultibandCompressorBinding, RebindingDetachesTheFirstPrefix)
{
    Bound b;
    b.compressor.setState (&b.holder.tree(), "comp");
    // The second binding must replace the first. If the old listeners stayed attached, the writes
    // to comp below would change the ratio of 4 and the mode of 0.
    b.compressor.setState (&b.holder.tree(), "comp2");
    b.holder.setValue ("compMasterRatio", 8.0f);
    b.holder.setValue ("compMode", 1.0f);
    EXPECT_FLOAT_EQ (b.compressor.getCompressor (MultibandCompressor::master).ratio.target, 4.0f);
    EXPECT_EQ (b.compressor.mode.load(), 0);
    b.holder.setValue ("comp2MasterRatio", 3.0f);
    EXPECT_FLOAT_EQ (b.compressor.getCompressor (MultibandCompressor::master).ratio.target, 3.0f);
}

TEST (MultibandCompressorBinding, MakeupFollowsAutoMakeupOrTheRawParameter)
{
    Bound b;
    b.compressor.setState (&b.holder.tree(), "comp");
    b.holder.setValue ("compEnabled", 1.0f);
    b.holder.setValue ("compMasterThreshold", -20.0f);
    b.holder.setValue ("compMasterKnee", 6.0f);
    b.compressor.prepare (48000.0, 1024);

    // Gain of a -60 dBFS sine, far below the knee: the makeup alone. Changes made between blocks
    // are heard from the next block on.
    auto quietGainDb = [&b]
    {
        const int n = 9600;
        auto l = qs::test::makeSine (1000.0, 48000.0, n, 0.001f);
        auto r = l;
        for (int start = 0; start < n; start += 480)
            b.compressor.processStereo (l.data() + start, r.data() + start, 480);
        return qs::test::toDb (qs::test::amplitudeAt (l.data() + 4800, 4800, 1000.0, 48000.0) / 0.001);
    };

    EXPECT_NEAR (quietGainDb(), 12.0, 0.01); // the parameter's default, auto makeup off
    b.holder.setValue ("compMasterRatio", 4.0f);
    b.holder.setValue ("compMasterAutoMakeup", 1.0f);
    // The raw makeup parameter still stands at 12 dB, so this lower gain shows that auto makeup
    // replaces it and does not add to it.
    EXPECT_NEAR (quietGainDb(), 2.4375, 0.01);
    b.holder.setValue ("compMasterRatio", 1.0f);
    // A ratio of 1 compresses nothing, so there is no reduction to make up for.
    EXPECT_NEAR (quietGainDb(), 0.0, 0.01);
    b.holder.setValue ("compMasterAutoMakeup", 0.0f);
    b.holder.setValue ("compMasterMakeup", -3.0f);
    EXPECT_NEAR (quietGainDb(), -3.0, 0.01);
    auto& master = b.compressor.getCompressor (MultibandCompressor::master);
    EXPECT_FLOAT_EQ (master.makeup.rangeMin, -96.0f);
    EXPECT_FLOAT_EQ (master.makeup.rangeMax, 64.0f);
}

// An unbound compressor runs on the ranges it was built with; they must be the layout's, or a
// parameter set before binding lands elsewhere than the panel shows.
TEST (MultibandCompressorBinding, UnboundRangesAreTheLayoutRanges)
{
    Bound b;
    MultibandCompressor unbound;
    // Walks an effect's parameters by index, skips those without a reader and looks up the rest
    // under the given prefix. The fatal null check leaves just this lambda, which is enough to
    // protect the range reads after it.
    const auto expectLayoutRange = [&b] (const qs::dsp::EffectBase& effect, const juce::String& prefix)
    {
        for (int i = 0; i < effect.getNumParameters(); ++i)
            if (const auto* reader = effect.getReader (i))
            {
                const auto id = prefix + effect.getParameterId (i);
                auto* parameter =
                    dynamic_cast<juce::RangedAudioParameter*> (b.holder.tree().getParameter (id));
                ASSERT_NE (parameter, nullptr) << id;
                EXPECT_EQ (reader->rangeMin, parameter->getNormalisableRange().start) << id;
                EXPECT_EQ (reader->rangeMax, parameter->getNormalisableRange().end) << id;
            }
    };
    // The outer effect's own parameters carry the bare stage prefix, while those of an inner
    // compressor add the band name. Of the inner compressors, low and master are checked.
    expectLayoutRange (unbound, "comp");
    for (const auto& [band, name] :
         {std::pair{MultibandCompressor::low, "Low"}, std::pair{MultibandCompressor::master, "Master"}})
        expectLayoutRange (unbound.getCompressor (band), juce::String ("comp") + name);
}
