/*
 * Checks the two parametric equalisers, whose identifiers differ in their prefix alone. The full
 * identifier order is generated from a prefix and compared for both, while ranges, names and texts
 * are sampled from a few bands of either one. The band samples include the first and last index, 0
 * and 31.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"

using namespace qs::test;

namespace
{
// Builds 164 identifiers: the band count, five for each of 32 bands, and three globals. Bands are
// the outer loop, so peq1Type0 to peq1Active0 come before peq1Type1. Band numbers start at 0 and
// are not padded.
juce::StringArray parametricIds (const juce::String& p)
{
    juce::StringArray ids{p + "NumBands"};
    for (int n = 0; n < 32; ++n)
        for (const char* kind : {"Type", "Freq", "Gain", "Q", "Active"})
            ids.add (p + kind + juce::String (n));
    ids.addArray ({p + "Output", p + "GlobalQ", p + "GlobalGain"});
    return ids;
}
} // namespace

TEST (ParametricEqParameters, BothEqualisersHaveThirtyTwoBandsInBandOrder)
{
    EXPECT_EQ (idsOfGroup ("peq2"), parametricIds ("peq2"));

    // The second equaliser fills a group of its own, but the first shares "eq1" with other
    // parameters, so only the last 164 entries are compared.
    const auto eq1 = idsOfGroup ("eq1");
    const auto peq1 = parametricIds ("peq1");
    // Keeps the start index of the loop from going negative when the group is too short.
    ASSERT_GE (eq1.size(), peq1.size());
    juce::StringArray tail;
    for (int i = eq1.size() - peq1.size(); i < eq1.size(); ++i)
        tail.add (eq1[i]);
    EXPECT_EQ (tail, peq1) << "the parametric EQ closes the group EQ 1";
}

TEST (ParametricEqParameters, RangesDefaultsAndNames)
{
    for (const auto& spec :
         {ParameterSpec{"peq1NumBands", "PEQ1 Num Bands", Kind::integer, 0, 32, 0},
          ParameterSpec{"peq1Type0", "PEQ1 Band 0 Type", Kind::choice, 0, 11, 8},
          ParameterSpec{"peq2Freq1", "PEQ2 Band 1 Freq", Kind::floating, 20, 20000, 1000, 1, 0.3f, "Hz"},
          // A multiplier of the global gain, without a unit.
          ParameterSpec{"peq1Gain31", "PEQ1 Band 31 Gain", Kind::floating, -1, 1, 0, 0, 1},
          ParameterSpec{"peq2Q17", "PEQ2 Band 17 Q", Kind::floating, 0.1f, 1, 0.5f, 0.01f},
          ParameterSpec{"peq1Active5", "PEQ1 Band 5 Active", Kind::toggle, 0, 1, 1},
          ParameterSpec{"peq1Output", "PEQ1 Output", Kind::floating, -24, 24, 0, 0, 1, "dB"},
          ParameterSpec{"peq2GlobalQ", "PEQ2 Global Q", Kind::floating, 0.1f, 18, 1, 0.01f, 0.5f},
          ParameterSpec{"peq1GlobalGain", "PEQ1 Global Gain", Kind::floating, 0, 48, 24, 0.1f, 1, "dB"}})
        expectParameter (spec);

    // Twelve entries match the index range 0 to 11 of the type, and its default of 8 is "Peak".
    // Inserting an entry shifts the meaning of the later indices.
    expectChoices ("peq2Type31", {"Off", "HP", "HP 6dB", "Low Shelf", "BP", "AP", "AP 6dB", "Notch", "Peak",
                                  "High Shelf", "LP 6dB", "LP"});
}

TEST (ParametricEqParameters, ValueTextsAndTypedTexts)
{
    for (const auto& c : {TextCase{"peq1Gain0", -0.25f, "-0.25"}, TextCase{"peq1Freq3", 2500, "2.50 kHz"},
                          TextCase{"peq2Q0", 0.5f, "0.50"}, TextCase{"peq1GlobalGain", 24, "24.0 dB"},
                          TextCase{"peq1NumBands", 12, "12"}})
        expectText (c);
    expectTyped ({"peq2Freq9", "3k", 3000});
    // The suffix is dropped and the number taken as it stands, without conversion from decibels.
    expectTyped ({"peq1Gain0", "-0.1 dB", -0.1f}); // a text from when the gain showed in dB
}
