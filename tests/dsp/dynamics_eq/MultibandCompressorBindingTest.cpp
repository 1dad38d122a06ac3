#include <gtest/gtest.h>

#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "processor/QsEffectAudioProcessor.h"
#include "support/ParameterTreeHolder.h"

using qs::dsp::MultibandCompressor;

namespace
{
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
    b.holder.setValue ("compLowThreshold", -30.0f);
    b.holder.setValue ("compMasterRatio", 8.0f);
    b.holder.setValue ("compHighSolo", 1.0f);
    b.holder.setValue ("compMidOutput", -6.0f);
    EXPECT_FLOAT_EQ (b.compressor.getCompressor (MultibandCompressor::low).threshold.target, -30.0f);
    EXPECT_FLOAT_EQ (b.compressor.getCompressor (MultibandCompressor::master).ratio.target, 8.0f);
    EXPECT_TRUE (b.compressor.bandSolo[MultibandCompressor::high].load());
    EXPECT_NEAR (b.compressor.bandGain[MultibandCompressor::mid].load(), 0.501187f, 1e-5f);

    // The stage's own "compThreshold" belongs to no inner compressor.
    b.holder.setValue ("compThreshold", -50.0f);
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
    auto& master = b.compressor.getCompressor (MultibandCompressor::master);
    EXPECT_FLOAT_EQ (master.makeup.target, 12.0f); // the parameter's default, auto makeup off
    b.holder.setValue ("compMasterThreshold", -20.0f);
    b.holder.setValue ("compMasterRatio", 4.0f);
    b.holder.setValue ("compMasterKnee", 6.0f);
    b.holder.setValue ("compMasterAutoMakeup", 1.0f);
    EXPECT_NEAR (master.makeup.target, 2.4375f, 1e-5f);
    b.holder.setValue ("compMasterRatio", 1.0f);
    EXPECT_FLOAT_EQ (master.makeup.target, 0.0f);
    b.holder.setValue ("compMasterAutoMakeup", 0.0f);
    b.holder.setValue ("compMasterMakeup", -3.0f);
    EXPECT_FLOAT_EQ (master.makeup.target, -3.0f);
    EXPECT_FLOAT_EQ (master.makeup.rangeMin, -96.0f);
    EXPECT_FLOAT_EQ (master.makeup.rangeMax, 64.0f);
}
