/*
 * Checks the harmonizer and formant shifter parameters. Each test first compares the group's ids
 * in order, then passes expected rows and display texts to the shared helpers; the formant shifter
 * test also reads signed texts back in. The harmonizer's voice ids are generated by number, while
 * its rows are written out because the voices differ in their defaults.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"

using namespace qs::test;

TEST (HarmonizerParameters, FourVoicesBetweenSwitchesAndMixes)
{
    juce::StringArray expected{"harmEnabled", "harmMode"};
    // Builds the voice ids voice by voice, not kind by kind: harmVoice1Interval, harmVoice1Level
    // and harmVoice1Pan come before anything of voice 2. Swapping the two loops would give a
    // different order and fail the comparison.
    for (int n = 1; n <= 4; ++n)
        for (const char* kind : {"Interval", "Level", "Pan"})
            expected.add ("harmVoice" + juce::String (n) + kind);
    // These shared settings follow the four voices, so harmCorrection comes at index 14, after two
    // switches and twelve voice entries.
    expected.addArray (
        {"harmCorrection", "harmGlide", "harmHumanize", "harmFormant", "harmWidth", "harmDry", "harmWet"});
    EXPECT_EQ (idsOfGroup ("harm"), expected);

    // The interval default belongs to the voice: 2, 4, -3 and 7 semitones. Voices 3 and 4 have a
    // default level of 0, so an edit that gave the four voices common defaults would fail here.
    for (const auto& spec :
         {ParameterSpec{"harmEnabled", "Harmony Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"harmMode", "Harmony Mode", Kind::choice, 0, 1, 0},
          ParameterSpec{"harmVoice1Interval", "Harmony V1 Interval", Kind::integer, -24, 24, 2},
          ParameterSpec{"harmVoice2Interval", "Harmony V2 Interval", Kind::integer, -24, 24, 4},
          ParameterSpec{"harmVoice3Interval", "Harmony V3 Interval", Kind::integer, -24, 24, -3},
          ParameterSpec{"harmVoice4Interval", "Harmony V4 Interval", Kind::integer, -24, 24, 7},
          ParameterSpec{"harmVoice1Level", "Harmony V1 Level", Kind::floating, 0, 1, 0.7f},
          ParameterSpec{"harmVoice2Level", "Harmony V2 Level", Kind::floating, 0, 1, 0.6f},
          ParameterSpec{"harmVoice3Level", "Harmony V3 Level", Kind::floating, 0, 1, 0},
          ParameterSpec{"harmVoice4Level", "Harmony V4 Level", Kind::floating, 0, 1, 0},
          ParameterSpec{"harmVoice1Pan", "Harmony V1 Pan", Kind::floating, -1, 1, -0.4f},
          ParameterSpec{"harmVoice4Pan", "Harmony V4 Pan", Kind::floating, -1, 1, 0.7f},
          ParameterSpec{"harmCorrection", "Harmony Pitch Correction", Kind::floating, 0, 1, 0.6f},
          ParameterSpec{"harmGlide", "Harmony Glide", Kind::floating, 0, 200, 40, 0, 1, "ms"},
          ParameterSpec{"harmHumanize", "Harmony Humanize", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"harmFormant", "Harmony Formant Variation", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"harmWidth", "Harmony Width", Kind::floating, 0, 1.5f, 1},
          ParameterSpec{"harmDry", "Harmony Dry", Kind::floating, 0, 1, 1},
          ParameterSpec{"harmWet", "Harmony Wet", Kind::floating, 0, 1, 0.8f}})
        expectParameter (spec);

    expectChoices ("harmMode", {"Scale", "Semitones"});
    // Millisecond texts vary in precision with size, so 40 shows as "40 ms" but 5 as "5.00 ms".
    // Intervals are integers and show no decimals, and a negative one keeps its sign.
    for (const auto& c : {TextCase{"harmVoice1Pan", -0.4f, "-0.40"}, TextCase{"harmGlide", 40, "40 ms"},
                          TextCase{"harmGlide", 5, "5.00 ms"}, TextCase{"harmWidth", 1.5f, "1.50"},
                          TextCase{"harmVoice3Interval", -3, "-3"}})
        expectText (c);
}

TEST (FormantShifterParameters, SignedSemitoneTexts)
{
    EXPECT_EQ (idsOfGroup ("throat"), (juce::StringArray{"throatEnabled", "throatFormant", "throatPitch",
                                                         "throatLink", "throatMix"}));

    // The formant and pitch ranges move in steps of 0.01, which is fine enough for the two
    // decimals in their texts; -3.25 lies 875 steps above the minimum of -12.
    for (const auto& spec :
         {ParameterSpec{"throatEnabled", "Formant Shifter Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"throatFormant", "Formant Shifter Formant", Kind::floating, -12, 12, 0, 0.01f},
          ParameterSpec{"throatPitch", "Formant Shifter Pitch", Kind::floating, -12, 12, 0, 0.01f},
          ParameterSpec{"throatLink", "Formant Shifter Link", Kind::toggle, 0, 1, 0},
          ParameterSpec{"throatMix", "Formant Shifter Mix", Kind::floating, 0, 1, 1}})
        expectParameter (spec);

    // Positive values carry an explicit plus sign, but zero has none, so the text for 0 is "0.00
    // st" and not "+0.00 st".
    for (const auto& c :
         {TextCase{"throatFormant", 1.5f, "+1.50 st"}, TextCase{"throatFormant", 0, "0.00 st"},
          TextCase{"throatPitch", -3.25f, "-3.25 st"}})
        expectText (c);
    // Reads back the same texts that the display produces, so the parser has to accept both a
    // leading plus sign and the "st" unit.
    expectTyped ({"throatFormant", "+1.50 st", 1.5f});
    expectTyped ({"throatPitch", "-3.25 st", -3.25f});
}
