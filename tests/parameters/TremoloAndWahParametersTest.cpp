/*
 * Pins the tremolo group and the two wah groups: their ids in order, their definitions and some
 * texts. The tremolo test covers its whole group, while the wah test builds the ids of both groups
 * from a prefix and spreads its definition checks across the two. Values here are the defaults and
 * limits a new instance is expected to have, such as linked tremolo rates.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"

using namespace qs::test;

namespace
{
// Position in the list is the parameter's value, so the default 7 of the two note parameters means
// "1/4".
const juce::StringArray noteValues{"4/1",  "2/1",  "1/1", "1/2D",  "1/2",  "1/4D", "1/2T",  "1/4",
                                   "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/16T", "1/32"};
}

TEST (TremoloParameters, ANewTremoloRunsBothSidesLinked)
{
    // The parentheses around the expected list are needed: the preprocessor does not treat braces
    // as grouping, so the commas inside would otherwise split it into extra macro arguments.
    EXPECT_EQ (idsOfGroup ("tremolo"),
               (juce::StringArray{"tremoloLeftRate", "tremoloRightRate", "tremoloDepth", "tremoloWaveform",
                                  "tremoloEnabled", "tremoloTempoSync", "tremoloRateLinked",
                                  "tremoloLeftNoteValue", "tremoloRightNoteValue"}));

    // ParameterSpec is written out in each element because a range-for over a braced list must
    // deduce one element type, which bare nested braces do not allow.
    for (const auto& spec :
         {ParameterSpec{"tremoloLeftRate", "Tremolo Left Rate", Kind::floating, 0.1f, 20, 5},
          ParameterSpec{"tremoloRightRate", "Tremolo Right Rate", Kind::floating, 0.1f, 20, 5},
          ParameterSpec{"tremoloDepth", "Tremolo Depth", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"tremoloWaveform", "Tremolo Waveform", Kind::integer, 0, 4, 0},
          ParameterSpec{"tremoloEnabled", "Tremolo Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"tremoloTempoSync", "Tremolo Tempo Sync", Kind::toggle, 0, 1, 0},
          ParameterSpec{"tremoloRateLinked", "Tremolo Rate Linked", Kind::toggle, 0, 1, 1},
          ParameterSpec{"tremoloLeftNoteValue", "Tremolo Left Note Value", Kind::choice, 0, 15, 7},
          ParameterSpec{"tremoloRightNoteValue", "Tremolo Right Note Value", Kind::choice, 0, 15, 7}})
        expectParameter (spec);

    expectChoices ("tremoloLeftNoteValue", noteValues);
    expectText ({"tremoloWaveform", 3, "3"});
    // The waveform range ends at 4, so a typed 7 is held at 4.
    expectTyped ({"tremoloWaveform", "7", 4});
}

TEST (WahParameters, BothWahsKeepTheirPrefixInNames)
{
    // Declaring p as a juce::String makes p + "Position" a string concatenation; with a plain
    // character pointer it would not compile.
    for (const juce::String p : {"wah", "wah2"})
        EXPECT_EQ (idsOfGroup (p), (juce::StringArray{p + "Position", p + "Q", p + "MinFreq", p + "MaxFreq",
                                                      p + "Mix", p + "Enabled"}));

    // Three suffixes are checked on "wah" and the other three on "wah2", whose display names must
    // carry "Wah2" to tell the two apart.
    for (const auto& spec :
         {ParameterSpec{"wahPosition", "Wah Position", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"wahQ", "Wah Q", Kind::floating, 1, 20, 5},
          ParameterSpec{"wahMinFreq", "Wah Min Freq", Kind::floating, 20, 22000, 400, 1, 0.3f},
          ParameterSpec{"wah2MaxFreq", "Wah2 Max Freq", Kind::floating, 20, 22000, 2500, 1, 0.3f},
          ParameterSpec{"wah2Mix", "Wah2 Mix", Kind::floating, 0, 1, 1},
          ParameterSpec{"wah2Enabled", "Wah2 Enabled", Kind::toggle, 0, 1, 0}})
        expectParameter (spec);

    expectText ({"wahMinFreq", 400, "400"});
    expectText ({"wah2Q", 5, "5.00"});
}
