/*
 * Checks the two EQ slots and their graphic EQs. The first test builds ids and names from the slot
 * number, so both slots are held to one table of ranges, defaults and choices. The second checks
 * display texts, typed input and the skew of the Q range.
 */
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

using namespace qs::test;

TEST (EqSlotParameters, BothSlotsAndGraphicEqsMatchTheirTables)
{
    for (const juce::String slot : {"1", "2"})
    {
        const auto eq = "eq" + slot;
        const auto geq = "geq" + slot;
        const auto eqHead = "EQ" + slot;
        const auto geqHead = "GEQ" + slot;
        // The specs below take raw character pointers from these strings, so the ids and names are
        // kept in arrays that live as long as the specs do. Pointers taken from temporaries would
        // dangle.
        const juce::String ids[] = {eq + "Enabled", eq + "Mode",    eq + "FFTMode", geq + "Strength",
                                    geq + "Q",      geq + "Output", geq + "Bands"};
        const juce::String names[] = {eqHead + " Enabled",   eqHead + " Mode", eqHead + " FFT Mode",
                                      geqHead + " Strength", geqHead + " Q",   geqHead + " Output",
                                      geqHead + " Bands"};

        const ParameterSpec specs[] = {
            {ids[0].toRawUTF8(), names[0].toRawUTF8(), Kind::toggle, 0.0f, 1.0f, 0.0f},
            {ids[1].toRawUTF8(), names[1].toRawUTF8(), Kind::choice, 0.0f, 1.0f, 0.0f},
            {ids[2].toRawUTF8(), names[2].toRawUTF8(), Kind::choice, 0.0f, 3.0f, 0.0f},
            {ids[3].toRawUTF8(), names[3].toRawUTF8(), Kind::floating, 0.0f, 48.0f, 12.0f, 0.0f, 1.0f, "dB"},
            {ids[4].toRawUTF8(), names[4].toRawUTF8(), Kind::floating, 0.5f, 24.0f, 8.0f, 0.1f, 0.5f},
            {ids[5].toRawUTF8(), names[5].toRawUTF8(), Kind::floating, -48.0f, 48.0f, 0.0f, 0.0f, 1.0f, "dB"},
            {ids[6].toRawUTF8(), names[6].toRawUTF8(), Kind::choice, 0.0f, 4.0f, 2.0f},
        };
        for (const auto& spec : specs)
            expectParameter (spec);

        expectChoices (ids[1].toRawUTF8(), {"Graphic EQ", "Parametric EQ"});
        expectChoices (ids[2].toRawUTF8(), {"Off", "Pre", "Post", "Both"});
        expectChoices (ids[6].toRawUTF8(), {"10", "15", "31", "61", "121"});
    }
}

TEST (EqSlotParameters, ShowAndReadTheirTexts)
{
    const TextCase texts[] = {
        {"eq1Mode", 0.0f, "Graphic EQ"}, {"eq2FFTMode", 0.0f, "Off"},    {"geq1Strength", 12.0f, "12.0 dB"},
        {"geq1Q", 8.0f, "8.00"},         {"geq1Output", 0.0f, "0.0 dB"}, {"geq2Bands", 2.0f, "31"},
        {"geq2Bands", 4.0f, "121"},
    };
    for (const auto& c : texts)
        expectText (c);

    // Values are clamped and snapped: for Q, 0.2 rises to the minimum 0.5 and 3.14 lands on 3.1 in
    // steps of 0.1. For a choice, the text selects an entry, so "61" gives index 3, not the number
    // 61.
    const TypedCase typed[] = {
        {"geq1Q", "0.2", 0.5f},        {"geq1Q", "24", 24.0f},      {"geq1Q", "3.14", 3.1f},
        {"geq1Output", "-48", -48.0f}, {"geq1Output", "60", 48.0f}, {"geq1Strength", "-5", 0.0f},
        {"geq2Bands", "61", 3.0f},
    };
    for (const auto& c : typed)
        expectTyped (c);

    const auto* q = findParameter ("geq1Q");
    // With a skew of 0.5, the halfway position maps to 0.5 squared, or 0.25 of the span: 0.5 +
    // 23.5 * 0.25 = 6.375. The tolerance of 0.1 allows for snapping to 6.4; an unskewed range
    // would give about 12.25.
    EXPECT_NEAR (q->convertFrom0to1 (0.5f), 0.5f + 23.5f * 0.25f, 0.1f)
        << "skewed, not the middle of the range";
}
