/*
 * Checks the two compressor stages, "comp" and "comp2", against an id list generated from one
 * table of suffixes. compressorIds builds the block for a single compressor, and stageIds joins
 * five such blocks with the split, output and solo parameters. Further tests compare sampled rows,
 * displayed texts, typed texts and the skewed travel of the hold time.
 */
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

using namespace qs::test;

namespace
{
// The order here is the expected order inside every compressor block. One more suffix would
// lengthen a stage by five ids, because the block is used for the whole stage, three bands and the
// master.
const char* const compressorSuffixes[] = {
    "Threshold",  "Ratio",       "Attack", "Release",        "Makeup",
    "AutoMakeup", "Enabled",     "Knee",   "Width",          "FeedforwardBackward",
    "PeakRms",    "ParallelMix", "Hold",   "ProgramRelease", "AutoAttack"};

juce::StringArray compressorIds (const juce::String& prefix)
{
    juce::StringArray ids;
    for (const auto* suffix : compressorSuffixes)
        ids.add (prefix + suffix);
    return ids;
}

// Lays a stage out as its own block, three stage-wide parameters, the bands, and the master block
// last. That makes 15 + 3 + 3 * (15 + 2) + 15 = 84 ids.
juce::StringArray stageIds (const juce::String& prefix)
{
    auto ids = compressorIds (prefix);
    ids.addArray ({prefix + "Mode", prefix + "LowMidSplit", prefix + "MidHighSplit"});
    for (const auto* band : {"Low", "Mid", "High"})
    {
        // The band name becomes part of the prefix, so "comp" and "Low" yield compLowThreshold.
        // Output and Solo exist only for bands, which is why they are added here and not in the
        // suffix table.
        ids.addArray (compressorIds (prefix + band));
        ids.addArray ({prefix + band + "Output", prefix + band + "Solo"});
    }
    ids.addArray (compressorIds (prefix + "Master"));
    return ids;
}
} // namespace

TEST (CompressorParameters, EachStageHoldsItsEightyFourParametersInOrder)
{
    for (const auto* prefix : {"comp", "comp2"})
    {
        const auto ids = idsOfGroup (prefix);
        // Every "comp2" id also begins with "comp", so the count for "comp" also shows that the
        // second stage's parameters are not mixed into the first. The streamed prefix tells which
        // stage failed.
        EXPECT_EQ (ids.size(), 84) << prefix;
        EXPECT_EQ (ids, stageIds (prefix)) << prefix;
    }
}

TEST (CompressorParameters, RowsMatchTheirTable)
{
    // Rows are samples across both stages, the bands and the master. Display names do not follow
    // the ids throughout: a band's compressor block reads "CompLow Threshold", its output "Comp
    // Low Output", and compMode is shown as "Comp Multiband".
    const ParameterSpec specs[] = {
        {"compThreshold", "Comp Threshold", Kind::floating, -64.0f, 0.0f, -12.0f, 0.0f, 1.0f, "dB"},
        {"compRatio", "Comp Ratio", Kind::floating, 1.0f, 20.0f, 4.0f},
        {"compAttack", "Comp Attack", Kind::floating, 0.1f, 100.0f, 10.0f, 0.0f, 1.0f, "ms"},
        {"compRelease", "Comp Release", Kind::floating, 10.0f, 1000.0f, 100.0f, 0.0f, 1.0f, "ms"},
        {"compMakeup", "Comp Makeup", Kind::floating, -96.0f, 64.0f, 12.0f, 0.0f, 1.0f, "dB"},
        {"compAutoMakeup", "Comp Auto Makeup", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compEnabled", "Comp Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compKnee", "Comp Knee", Kind::floating, 0.0f, 12.0f, 6.0f, 0.0f, 1.0f, "dB"},
        {"compWidth", "Comp Width", Kind::floating, 0.0f, 2.0f, 1.0f, 0.01f},
        {"compFeedforwardBackward", "Comp FF/FB", Kind::floating, 0.0f, 1.0f, 0.5f},
        {"compPeakRms", "Comp Peak/RMS", Kind::floating, 0.0f, 1.0f, 0.5f},
        {"compParallelMix", "Comp Parallel Mix", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"compHold", "Comp Hold", Kind::floating, 0.0f, 600.0f, 0.0f, 0.1f, 0.35f, "ms"},
        {"compProgramRelease", "Comp Program Release", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compAutoAttack", "Comp Auto Attack", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compMode", "Comp Multiband", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compLowMidSplit", "Comp Low/Mid Split", Kind::floating, 20.0f, 22000.0f, 200.0f, 1.0f, 0.3f},
        {"compMidHighSplit", "Comp Mid/High Split", Kind::floating, 20.0f, 22000.0f, 3000.0f, 1.0f, 0.3f},
        {"compLowThreshold", "CompLow Threshold", Kind::floating, -64.0f, 0.0f, -12.0f, 0.0f, 1.0f, "dB"},
        {"compLowEnabled", "CompLow Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compLowOutput", "Comp Low Output", Kind::floating, -96.0f, 64.0f, 0.0f, 0.0f, 1.0f, "dB"},
        {"compLowSolo", "Comp Low Solo", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compMidHold", "CompMid Hold", Kind::floating, 0.0f, 600.0f, 0.0f, 0.1f, 0.35f, "ms"},
        {"compHighSolo", "Comp High Solo", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compMasterEnabled", "CompMaster Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"compMasterAutoAttack", "CompMaster Auto Attack", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"comp2Threshold", "Comp2 Threshold", Kind::floating, -64.0f, 0.0f, -12.0f, 0.0f, 1.0f, "dB"},
        {"comp2Mode", "Comp2 Multiband", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"comp2LowThreshold", "Comp2Low Threshold", Kind::floating, -64.0f, 0.0f, -12.0f, 0.0f, 1.0f, "dB"},
        {"comp2LowOutput", "Comp2 Low Output", Kind::floating, -96.0f, 64.0f, 0.0f, 0.0f, 1.0f, "dB"},
        {"comp2MidSolo", "Comp2 Mid Solo", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"comp2MasterAutoAttack", "Comp2Master Auto Attack", Kind::toggle, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& spec : specs)
        expectParameter (spec);
}

TEST (CompressorParameters, ShowAndReadTheirTexts)
{
    // Time texts adapt to size: 0.1 shows "0.10 ms", 10 shows "10 ms", and 1000 switches to "1.00
    // s".
    const TextCase texts[] = {
        {"compThreshold", -12.0f, "-12.0 dB"}, {"compRatio", 4.0f, "4.00:1"},
        {"compAttack", 10.0f, "10 ms"},        {"compAttack", 0.1f, "0.10 ms"},
        {"compRelease", 1000.0f, "1.00 s"},    {"compMakeup", 12.0f, "12.0 dB"},
        {"compWidth", 1.0f, "1.00"},           {"compHold", 2.5f, "2.50 ms"},
        {"compLowMidSplit", 200.0f, "200"},    {"compMidHighSplit", 3000.0f, "3000"},
        {"compEnabled", 0.0f, "Off"},          {"comp2HighOutput", -3.5f, "-3.5 dB"},
    };
    for (const auto& c : texts)
        expectText (c);

    // Typed text passes through unit, limits and interval. "0.05 s" becomes 50 ms, "-80" stops at
    // -64, and "1234.4" snaps to 1234 on an interval of 1, as "12.34" does to 12.3 on an interval
    // of 0.1.
    const TypedCase typed[] = {
        {"compAttack", "0.05 s", 50.0f},        {"compAttack", "10 ms", 10.0f},
        {"compRelease", "1.00 s", 1000.0f},     {"compThreshold", "-80", -64.0f},
        {"compThreshold", "-12.0 dB", -12.0f},  {"compRatio", "4.00:1", 4.0f},
        {"compLowMidSplit", "1234.4", 1234.0f}, {"compHold", "12.34", 12.3f},
        {"compWidth", "1.234", 1.23f},
    };
    for (const auto& c : typed)
        expectTyped (c);
}

TEST (CompressorParameters, HoldTravelIsSkewedTowardsShortTimes)
{
    const auto* hold = findParameter ("compHold");
    ASSERT_NE (hold, nullptr);
    EXPECT_LT (hold->convertFrom0to1 (0.5f), 100.0f);
    // The range starts at 0, so the mapping needs no offset: 600 * 0.5^(1 / 0.35) is about 82.8
    // ms, where a linear control would give 300. The tolerance equals the 0.1 interval, which
    // leaves room for snapping.
    EXPECT_NEAR (hold->convertFrom0to1 (0.5f), 600.0f * std::pow (0.5f, 1.0f / 0.35f), 0.1f);
}
