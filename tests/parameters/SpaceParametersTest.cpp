/*
 * Pins the delay, reverb and IR loader parameters against tables, then checks how their values are
 * shown and how typed text is read. The first test settles ids, ranges, defaults, choices and
 * group sizes; the second relies on those same ranges, because typed values are expected to be
 * clamped and snapped to them. Expectation helpers do the comparing, so the tests themselves are
 * mostly data.
 */
#include "parameters/ParameterExpectations.h"

#include <gtest/gtest.h>

using namespace qs::test;

TEST (SpaceParameters, DelayReverbAndIrLoaderRowsMatchTheirTables)
{
    // Columns are id, name, kind, minimum, maximum, default, then step, skew and label. Rows that
    // stop early take the remaining values from ParameterSpec's own defaults, so a frequency row
    // has to spell out step 1 before it can give skew 0.3.
    const ParameterSpec specs[] = {
        {"delayLeftTime", "Delay Left Time", Kind::floating, 1.0f, 5000.0f, 500.0f},
        {"delayRightTime", "Delay Right Time", Kind::floating, 1.0f, 5000.0f, 500.0f},
        {"delayFeedback", "Delay Feedback", Kind::floating, 0.0f, 1.0f, 0.5f},
        {"delayHPFFreq", "Delay HPF Freq", Kind::floating, 20.0f, 20000.0f, 20.0f, 1.0f, 0.3f},
        {"delayLPFFreq", "Delay LPF Freq", Kind::floating, 20.0f, 20000.0f, 20000.0f, 1.0f, 0.3f},
        {"delayFilterQ", "Delay Filter Q", Kind::floating, 0.5f, 10.0f, 0.707f},
        {"delayMix", "Delay Mix", Kind::floating, 0.0f, 1.0f, 0.25f},
        {"delayEnabled", "Delay Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"delaySpillover", "Delay Spillover", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"delayTempoSync", "Delay Tempo Sync", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"delayTimeLinked", "Delay Time Linked", Kind::toggle, 0.0f, 1.0f, 1.0f},
        {"delayLeftNoteValue", "Delay Left Note Value", Kind::choice, 0.0f, 15.0f, 7.0f},
        {"delayRightNoteValue", "Delay Right Note Value", Kind::choice, 0.0f, 15.0f, 7.0f},
        {"reverbRoomSize", "Reverb Room Size", Kind::floating, 0.0f, 1.0f, 0.5f},
        {"reverbDamping", "Reverb Damping", Kind::floating, 0.0f, 1.0f, 1.0f},
        {"reverbWidth", "Reverb Width", Kind::floating, 0.0f, 1.0f, 1.0f},
        {"reverbEnabled", "Reverb Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"reverbSpillover", "Reverb Spillover", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"reverbHPFFreq", "Reverb HPF Freq", Kind::floating, 20.0f, 20000.0f, 20.0f, 1.0f, 0.3f},
        {"reverbLPFFreq", "Reverb LPF Freq", Kind::floating, 20.0f, 20000.0f, 20000.0f, 1.0f, 0.3f},
        {"reverbFilterQ", "Reverb Filter Q", Kind::floating, 0.5f, 10.0f, 0.707f},
        {"reverbMix", "Reverb Mix", Kind::floating, 0.0f, 1.0f, 0.3f},
        {"irEnabled", "IR Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"irMix", "IR Mix", Kind::floating, 0.0f, 1.0f, 1.0f, 0.01f},
        {"irOutputGain", "IR Output", Kind::floating, -24.0f, 24.0f, 12.0f, 0.1f, 1.0f, "dB"},
    };
    for (const auto& spec : specs)
        expectParameter (spec);

    // A choice parameter's value is its position in this list: sixteen entries give the range 0 to
    // 15, and the default 7 is "1/4". Inserting an entry would shift the meaning of the values
    // after it.
    const juce::StringArray noteValues{"4/1",  "2/1",  "1/1", "1/2D",  "1/2",  "1/4D", "1/2T",  "1/4",
                                       "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/16T", "1/32"};
    expectChoices ("delayLeftNoteValue", noteValues);
    expectChoices ("delayRightNoteValue", noteValues);

    // The table alone would not notice an extra parameter in a group. The ids of "ir" are compared
    // in order, while the other two groups are held to their row counts: 9 and 13, which with
    // these 3 make the 25 rows above.
    EXPECT_EQ (idsOfGroup ("ir"), juce::StringArray ({"irEnabled", "irMix", "irOutputGain"}));
    EXPECT_EQ (idsOfGroup ("reverb").size(), 9);
    EXPECT_EQ (idsOfGroup ("delay").size(), 13);
}

TEST (SpaceParameters, ShowAndReadTheirTexts)
{
    // The filter frequencies show whole numbers without a unit, unlike the IR output, which shows
    // one decimal and "dB". Rounding is visible in 0.707, shown as "0.71".
    const TextCase texts[] = {
        {"delayLeftTime", 500.0f, "500.00"},
        {"delayFeedback", 0.5f, "0.50"},
        {"delayMix", 0.25f, "0.25"},
        {"delayHPFFreq", 20.0f, "20"},
        {"delayLPFFreq", 20000.0f, "20000"},
        {"delayFilterQ", 0.707f, "0.71"},
        {"delayLeftNoteValue", 7.0f, "1/4"},
        {"delayLeftNoteValue", 0.0f, "4/1"},
        {"delayRightNoteValue", 15.0f, "1/32"},
        {"reverbDamping", 1.0f, "1.00"},
        {"reverbMix", 0.3f, "0.30"},
        {"reverbLPFFreq", 1234.0f, "1234"},
        {"irMix", 1.0f, "1.00"},
        {"irOutputGain", 12.0f, "12.0 dB"},
    };
    for (const auto& c : texts)
        expectText (c);

    // Typed values are limited to the range and snapped to the step: "0" becomes the minimum 1,
    // "6000" the maximum 5000, "123.4" snaps to 123 with step 1, and "0.456" to 0.46 with step
    // 0.01. A choice is read by its name, so "1/8" gives index 10, not an eighth.
    const TypedCase typed[] = {
        {"delayLeftTime", "0", 1.0f},        {"delayLeftTime", "6000", 5000.0f},
        {"delayLeftTime", "500.00", 500.0f}, {"delayHPFFreq", "123.4", 123.0f},
        {"irMix", "0.456", 0.46f},           {"irOutputGain", "3.14", 3.1f},
        {"irOutputGain", "30", 24.0f},       {"delayRightNoteValue", "1/8", 10.0f},
    };
    for (const auto& c : typed)
        expectTyped (c);
}
