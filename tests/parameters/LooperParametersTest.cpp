/*
 * Pins down the looper group of the parameter layout, then the conversion between its values and
 * their texts. The first test walks one table, checking each row by itself while collecting its
 * identifier, so that the order of the group can be compared as a whole afterwards. The second
 * passes short value and text cases to the shared expectation helpers.
 */
#include "parameters/ParameterExpectations.h"

#include <gtest/gtest.h>

using namespace qs::test;

namespace
{
// A command is a float from 0 to 1 that rests at 0, not a toggle, which is why looperRecord shows
// "1.00" at its upper end.
ParameterSpec command (const char* id, const char* name)
{
    return {id, name, Kind::floating, 0.0f, 1.0f, 0.0f};
}

// All gains of the group share this linear range with steps of 0.1 dB; a slot with other limits
// would need a row of its own.
ParameterSpec gain (const char* id, const char* name)
{
    return {id, name, Kind::floating, -48.0f, 12.0f, 0.0f, 0.1f, 1.0f, "dB"};
}
} // namespace

TEST (LooperParameters, TwentyFourRowsInTableOrder)
{
    const ParameterSpec specs[] = {
        command ("looperRecord", "Looper Record"),
        command ("looperPlay", "Looper Play"),
        command ("looperReverse", "Looper Reverse"),
        command ("looperHalfSpeed", "Looper Half Speed"),
        command ("looperDoubleSpeed", "Looper Double Speed"),
        gain ("looperGain", "Looper Gain"),
        {"looperDisplayLargeIcons", "Looper Display Large Icons", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"looperLimiterSwapped", "Looper Limiter Swapped", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"looperMode", "Looper Mode", Kind::choice, 0.0f, 1.0f, 0.0f},
        command ("advLoopRecord", "Adv Looper Record"),
        command ("advLoopPlay", "Adv Looper Play"),
        command ("advLoopReverse", "Adv Looper Reverse"),
        command ("advLoopHalfSpeed", "Adv Looper Half Speed"),
        command ("advLoopDoubleSpeed", "Adv Looper Double Speed"),
        command ("advLoopSlotNext", "Adv Looper Slot Next"),
        command ("advLoopSlotPrev", "Adv Looper Slot Prev"),
        gain ("advLoopMainGain", "Adv Looper Main Gain"),
        gain ("advLoopGain0", "Adv Looper Slot 1 Gain"),
        gain ("advLoopGain1", "Adv Looper Slot 2 Gain"),
        gain ("advLoopGain2", "Adv Looper Slot 3 Gain"),
        gain ("advLoopGain3", "Adv Looper Slot 4 Gain"),
        gain ("advLoopGain4", "Adv Looper Slot 5 Gain"),
        gain ("advLoopGain5", "Adv Looper Slot 6 Gain"),
        {"advLoopTiedBuffers", "Adv Looper Tied Buffers", Kind::toggle, 0.0f, 1.0f, 0.0f},
    };

    juce::StringArray expectedIds;
    for (const auto& spec : specs)
    {
        expectParameter (spec);
        expectedIds.add (spec.id);
    }
    // The row checks look parameters up by identifier and so cannot see an extra or moved one;
    // comparing the whole list does.
    EXPECT_EQ (idsOfGroup ("looper"), expectedIds);
    expectChoices ("looperMode", {"looper", "advanced looper"});
}

TEST (LooperParameters, ShowAndReadTheirTexts)
{
    const TextCase texts[] = {
        {"looperGain", 0.0f, "0.0 dB"},
        {"advLoopGain5", -12.0f, "-12.0 dB"},
        {"looperRecord", 1.0f, "1.00"},
        {"looperMode", 1.0f, "advanced looper"},
    };
    for (const auto& c : texts)
        expectText (c);

    // Typed values are limited to the range and snapped to steps of 0.1. So 20 becomes 12 and -60
    // becomes -48, while -3.04 lies 449.6 steps above -48 and rounds to step 450, which is -3.0.
    const TypedCase typed[] = {
        {"looperGain", "-48", -48.0f},     {"looperGain", "12", 12.0f},        {"looperGain", "20", 12.0f},
        {"looperGain", "-3.04 dB", -3.0f}, {"advLoopMainGain", "-60", -48.0f},
    };
    for (const auto& c : typed)
        expectTyped (c);
}
