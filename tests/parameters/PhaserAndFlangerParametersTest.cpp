/*
 * Checks the phasers and flangers, each of which exists twice under a prefix with and without a
 * trailing 2. Every test first compares the full identifier order for both prefixes, then samples
 * rows from either instance for names, ranges and defaults, and ends with a few texts. An instance
 * is therefore fully covered in its order, but in its ranges only where a row names it.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"

using namespace qs::test;

TEST (PhaserParameters, BothPhasersInTableOrder)
{
    // The loop variable is a juce::String because adding two character literals with + would not
    // compile; each literal converts as the loop runs.
    for (const juce::String p : {"phaser", "phaser2"})
        EXPECT_EQ (idsOfGroup (p),
                   (juce::StringArray{p + "MinFrequency", p + "MaxFrequency", p + "Feedback", p + "Mix",
                                      p + "Stages", p + "Waveform", p + "Mode", p + "Enabled", p + "LeftRate",
                                      p + "RightRate", p + "TempoSync", p + "LeftNoteValue",
                                      p + "RightNoteValue", p + "RateLinked"}));

    // Rows that stop after the default expect no interval, a skew of 1, an empty label and an
    // automatable parameter. The two frequencies spell out a step of 1 and a skew of 0.3, which
    // gives the low end more of the control's travel.
    for (const auto& spec :
         {ParameterSpec{"phaserMinFrequency", "Phaser Min Freq", Kind::floating, 20, 22000, 195, 1, 0.3f},
          ParameterSpec{"phaser2MaxFrequency", "Phaser2 Max Freq", Kind::floating, 20, 22000, 2000, 1, 0.3f},
          ParameterSpec{"phaserFeedback", "Phaser Feedback", Kind::floating, -0.95f, 0.95f, 0},
          ParameterSpec{"phaserMix", "Phaser Mix", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"phaserStages", "Phaser Stages", Kind::integer, 2, 12, 6},
          ParameterSpec{"phaserWaveform", "Phaser Waveform", Kind::choice, 0, 4, 0},
          ParameterSpec{"phaser2Mode", "Phaser2 Mode", Kind::choice, 0, 2, 0},
          ParameterSpec{"phaserEnabled", "Phaser Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"phaserLeftRate", "Phaser L Rate", Kind::floating, 0.01f, 66, 1},
          ParameterSpec{"phaser2RightRate", "Phaser2 R Rate", Kind::floating, 0.01f, 66, 1},
          ParameterSpec{"phaserTempoSync", "Phaser Tempo Sync", Kind::toggle, 0, 1, 0},
          ParameterSpec{"phaserLeftNoteValue", "Phaser L Note", Kind::choice, 0, 15, 6},
          ParameterSpec{"phaser2RightNoteValue", "Phaser2 R Note", Kind::choice, 0, 15, 6},
          ParameterSpec{"phaserRateLinked", "Phaser Rate Linked", Kind::toggle, 0, 1, 1}})
        expectParameter (spec);

    // Choice ranges run over indices, so five waveforms match 0 to 4 and three modes match 0 to 2.
    expectChoices ("phaserWaveform", {"Sine", "Triangle", "Square", "Saw", "Ramp"});
    expectChoices ("phaser2Mode", {"Normal", "Barberpole Up", "Barberpole Down"});
    // The row for this rate expects an empty label, so the unit seen here comes from the
    // parameter's own text and not from the label.
    expectText ({"phaserLeftRate", 0.25f, "0.25 Hz"});
}

TEST (FlangerParameters, BothFlangersInTableOrder)
{
    // The order follows the phaser's with delays in place of frequencies and without a stage
    // count, which makes 13 identifiers against 14.
    for (const juce::String p : {"flanger", "flanger2"})
        EXPECT_EQ (
            idsOfGroup (p),
            (juce::StringArray{p + "MinDelay", p + "MaxDelay", p + "Feedback", p + "Mix", p + "Waveform",
                               p + "Mode", p + "Enabled", p + "LeftRate", p + "RightRate", p + "TempoSync",
                               p + "LeftNoteValue", p + "RightNoteValue", p + "RateLinked"}));

    // The rate limits differ from the phaser's: 0.1 to 10 here against 0.01 to 66 there, so rows
    // cannot be copied between the two tests. Delays step by 0.01, and the default maximum of 5
    // lies above the default minimum of 1.
    for (const auto& spec :
         {ParameterSpec{"flangerMinDelay", "Flanger Min Delay", Kind::floating, 0, 66, 1, 0.01f},
          ParameterSpec{"flanger2MaxDelay", "Flanger2 Max Delay", Kind::floating, 0, 66, 5, 0.01f},
          ParameterSpec{"flangerFeedback", "Flanger Feedback", Kind::floating, -0.95f, 0.95f, 0},
          ParameterSpec{"flangerMix", "Flanger Mix", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"flangerMode", "Flanger Mode", Kind::choice, 0, 2, 0},
          ParameterSpec{"flangerLeftRate", "Flanger L Rate", Kind::floating, 0.1f, 10, 1},
          ParameterSpec{"flanger2LeftNoteValue", "Flanger2 L Note", Kind::choice, 0, 15, 6},
          ParameterSpec{"flanger2RateLinked", "Flanger2 Rate Linked", Kind::toggle, 0, 1, 1}})
        expectParameter (spec);

    // Delays show two decimals and no unit, while rates append "Hz".
    expectText ({"flangerMinDelay", 1, "1.00"});
    expectText ({"flangerLeftRate", 2.5f, "2.50 Hz"});
}
