/*
 * Checks the pitch shifter's parameters in the shared layout and then its builder function on its
 * own. The table covers the 20 parameters of the main group and the four of the separate peaks
 * group, followed by texts in both directions and the midpoint of one skewed range. The last test
 * calls the builder with a different prefix on an empty list, so it needs no processor or tree.
 */
#include "parameters/PitchShifterParameters.h"
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

using namespace qs::test;

TEST (PitchShifterParameters, RowsMatchTheirTables)
{
    // Initialisation goes by position, so the three rows that end in false, the ones a host may
    // not automate, have to spell out interval, skew and label first.
    const ParameterSpec specs[] = {
        {"psAlgorithm", "PS Algorithm", Kind::choice, 0.0f, 2.0f, 0.0f},
        {"psSemitones", "PS Semitones", Kind::floating, -24.0f, 24.0f, 0.0f, 0.0f, 1.0f, "semitones"},
        {"psEnabled", "PS Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"psOctMinus2", "PS Oct-2 Mix", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"psOctMinus1", "PS Oct-1 Mix", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"psOctBase", "PS Oct0 Mix", Kind::floating, 0.0f, 1.0f, 0.5f},
        {"psOctPlus1", "PS Oct+1 Mix", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"psOctPlus2", "PS Oct+2 Mix", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"psOctaverDry", "PS Oct Dry", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"psOctaverDelayDry", "PS Oct Delay Dry", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"psSmoothBlockSamples", "PS Smooth Block", Kind::integer, 0.0f, 10000.0f, 0.0f, 0.0f, 1.0f, "",
         false},
        {"psSmoothIntervalSamples", "PS Smooth Interval", Kind::integer, 0.0f, 5000.0f, 0.0f, 0.0f, 1.0f, "",
         false},
        {"psSmoothSplitComputation", "PS Smooth Split", Kind::toggle, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, "",
         false},
        {"psSmoothTonalityLimit", "PS Smooth Tonality", Kind::floating, 0.0f, 20000.0f, 8000.0f},
        {"psSmoothFormantFactor", "PS Smooth Formant", Kind::floating, 0.5f, 2.0f, 1.0f},
        {"psSmoothFormantCompensate", "PS Smooth Formant Comp", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"psSmoothFormantBase", "PS Smooth Formant Base", Kind::floating, 0.0f, 500.0f, 100.0f},
        {"psSmoothDry", "PS Smooth Dry", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"psSmoothDelayDry", "PS Smooth Delay Dry", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"psResampleCrossfadeMs", "PS Resample Crossfade", Kind::floating, 2.0f, 20.0f, 5.0f},
        {"psPeaksLatencyMs", "PS Peaks Latency", Kind::floating, 2.0f, 40.0f, 10.0f, 0.5f, 1.0f, "ms"},
        {"psPeaksTransientReset", "PS Peaks Tr Reset", Kind::floating, 0.0f, 4.0f, 2.0f},
        {"psPeaksTonalityLimit", "PS Peaks Tonality", Kind::floating, 1000.0f, 24000.0f, 8000.0f, 0.0f,
         0.4542081f},
        {"psPeaksTimbre", "PS Peaks Timbre", Kind::floating, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& spec : specs)
        expectParameter (spec);

    expectChoices ("psAlgorithm", {"Splice", "Smooth", "Peaks"});
    // Together the counts equal the 24 rows above, so a parameter added to either group without a
    // row fails here.
    EXPECT_EQ (idsOfGroup ("ps").size(), 20);
    EXPECT_EQ (idsOfGroup ("psPeaks").size(), 4);
}

TEST (PitchShifterParameters, ShowAndReadTheirTexts)
{
    // The same unit appears with and without decimals: 40 shows "40 ms" but 2.5 shows "2.50 ms".
    // Semitones keep two decimals even at 0, and their text uses "st" although the label is
    // "semitones".
    const TextCase texts[] = {
        {"psAlgorithm", 0.0f, "Splice"},
        {"psAlgorithm", 2.0f, "Peaks"},
        {"psSemitones", 0.0f, "0.00 st"},
        {"psSemitones", -3.5f, "-3.50 st"},
        {"psOctBase", 0.5f, "0.50"},
        {"psSmoothBlockSamples", 0.0f, "0"},
        {"psResampleCrossfadeMs", 5.0f, "5.00"},
        {"psPeaksLatencyMs", 40.0f, "40 ms"},
        {"psPeaksLatencyMs", 2.5f, "2.50 ms"},
        {"psPeaksTonalityLimit", 8000.0f, "8.00 kHz"},
    };
    for (const auto& c : texts)
        expectText (c);

    // Covers limits, steps and units. "-30" stops at -24 and "20000" at 10000. "10.3" lies 16.6
    // steps of 0.5 above the minimum of 2, so it goes to step 17, which is 10.5. "0.02 s" is
    // converted to 20 ms.
    const TypedCase typed[] = {
        {"psSemitones", "24", 24.0f},
        {"psSemitones", "-30", -24.0f},
        {"psSemitones", "25 st", 24.0f},
        {"psSemitones", "-3.50 st", -3.5f},
        {"psPeaksLatencyMs", "10.3", 10.5f},
        {"psPeaksLatencyMs", "0.02 s", 20.0f},
        {"psPeaksTonalityLimit", "12k", 12000.0f},
        {"psPeaksTonalityLimit", "8.00 kHz", 8000.0f},
        {"psSmoothBlockSamples", "20000", 10000.0f},
    };
    for (const auto& c : typed)
        expectTyped (c);

    const auto* tonality = findParameter ("psPeaksTonalityLimit");
    // The table's skew of 0.4542081 puts 6000 in the middle of 1000 to 24000: its share is 5000 /
    // 23000, and log(0.5) / log(5000 / 23000) gives that skew.
    EXPECT_NEAR (tonality->convertFrom0to1 (0.5f), 6000.0f, 0.01f);
    // A maximum length of 0 has to return the whole text and not an empty one.
    EXPECT_EQ (tonality->getText (0.5f, 0), "6.00 kHz");
}

TEST (PitchShifterParameters, AnotherPrefixChangesOnlyTheIdentifiers)
{
    qs::core::ParameterList list;
    qs::core::addPitchShifterParameters (list, "xs");
    // Guards the indexing up to 19 below. The count also shows that this builder adds the main
    // group's parameters without the four peaks ones.
    ASSERT_EQ (list.size(), 20u);
    // The prefix replaces "ps" in the identifier, while the display name keeps its "PS". Checking
    // index 1 and the last index covers both ends of the builder's order.
    EXPECT_EQ (list[1]->getParameterID(), "xsSemitones");
    EXPECT_EQ (list[1]->getName (1024), "PS Semitones");
    EXPECT_EQ (list[19]->getParameterID(), "xsResampleCrossfadeMs");
}
