/*
 * Pins the "testAudio" group, which holds a test player and a test signal generator. The first
 * test checks the definitions, the group's membership and the choice lists; the second checks
 * texts in both directions, using the ranges, steps and list positions the first one fixes.
 * Changing a range or reordering a choice list therefore usually means updating both tests.
 */
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

using namespace qs::test;

TEST (TestAudioParameters, RowsMatchTheirTables)
{
    const ParameterSpec specs[] = {
        {"testPlayerEnabled", "Test Player Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"testPlayerGain", "Test Player Gain", Kind::floating, -48.0f, 12.0f, 0.0f, 0.1f, 1.0f, "dB"},
        {"testPlayerPlay", "Test Player Play", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"testPlayerReverse", "Test Player Reverse", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"testPlayerRecord", "Test Player Record", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"testPlayerHalfSpeed", "Test Player Half Speed", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"testPlayerDoubleSpeed", "Test Player Double Speed", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"testPlayerPrevFile", "Test Player Prev File", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"testPlayerNextFile", "Test Player Next File", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"testGenEnabled", "Test Gen Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"testGenType", "Test Gen Type", Kind::choice, 0.0f, 19.0f, 0.0f},
        {"testGenFrequency", "Test Gen Frequency", Kind::floating, 20.0f, 20000.0f, 440.0f, 1.0f, 0.3f, "Hz"},
        {"testGenGain", "Test Gen Gain", Kind::floating, -48.0f, 12.0f, 0.0f, 0.1f, 1.0f, "dB"},
        {"testGenSweepTime", "Test Gen Sweep Time", Kind::floating, 0.1f, 30.0f, 1.0f, 0.1f, 0.5f, "s"},
        {"testGenSweepDir", "Test Gen Sweep Dir", Kind::choice, 0.0f, 2.0f, 0.0f},
        {"testGenVinylWear", "Test Gen Vinyl Wear", Kind::floating, 0.0f, 100.0f, 50.0f, 1.0f, 1.0f, "%"},
    };
    // Membership is checked per id rather than by comparing lists, so the order inside the group
    // is left open here.
    for (const auto& spec : specs)
    {
        expectParameter (spec);
        EXPECT_TRUE (idsOfGroup ("testAudio").contains (spec.id)) << spec.id;
    }
    // The table has 16 distinct ids, all required above, so this size leaves no room for a
    // parameter the table does not list.
    EXPECT_EQ (idsOfGroup ("testAudio").size(), 16);

    // Twenty names match the range 0 to 19. The text checks below depend on the positions: "Saw"
    // is 14 and "Step" is 19.
    expectChoices ("testGenType",
                   {"Off",   "White",  "Pink",      "Blue",      "Brown",   "Violet", "Grey",
                    "Green", "Orange", "Black",     "Velvet",    "Vinyl",   "Sine",   "Triangle",
                    "Saw",   "Square", "Sweep Lin", "Sweep Log", "Impulse", "Step"});
    expectChoices ("testGenSweepDir", {"Up", "Down", "Ping-Pong"});
}

TEST (TestAudioParameters, ShowAndReadTheirTexts)
{
    // Value 25 lies beyond the last generator type and is expected to show the last name, "Step".
    // The frequency text changes unit at 1000, from "440 Hz" to "1.00 kHz".
    const TextCase texts[] = {
        {"testGenType", 0.0f, "Off"},           {"testGenType", 14.0f, "Saw"},
        {"testGenType", 19.0f, "Step"},         {"testGenType", 25.0f, "Step"},
        {"testGenFrequency", 440.0f, "440 Hz"}, {"testGenFrequency", 1000.0f, "1.00 kHz"},
        {"testPlayerGain", 0.0f, "0.0 dB"},     {"testGenSweepTime", 1.0f, "1.00 s"},
        {"testGenSweepDir", 2.0f, "Ping-Pong"}, {"testGenVinylWear", 50.0f, "50.00 %"},
        {"testPlayerPlay", 0.0f, "0.00"},
    };
    for (const auto& c : texts)
        expectText (c);

    // Units may be typed along with the number: "2.5k" is 2500 and "50.00 %" is 50. Steps count
    // from the minimum: for "1.26" the distance from 0.1 is 1.16, or 11.6 steps of 0.1, which
    // rounds to 12 and gives 1.3. "0.05" and "31" fall outside 0.1 to 30 and land on the ends.
    const TypedCase typed[] = {
        {"testGenFrequency", "2.5k", 2500.0f},  {"testGenFrequency", "440.4", 440.0f},
        {"testGenSweepTime", "0.05", 0.1f},     {"testGenSweepTime", "31", 30.0f},
        {"testGenSweepTime", "1.26", 1.3f},     {"testGenSweepTime", "1.00 s", 1.0f},
        {"testGenVinylWear", "50.00 %", 50.0f}, {"testPlayerGain", "-3.04", -3.0f},
    };
    for (const auto& c : typed)
        expectTyped (c);
}
