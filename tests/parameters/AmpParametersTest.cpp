/*
 * Checks the amp parameters, which are spread over four groups, by order, by range and default,
 * and by displayed text. The id lists cover whole groups, while the spec table samples them. A
 * band parameter without a row, such as ampMidWet, is therefore checked here for presence and
 * position but not for its range.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"

using namespace qs::test;

TEST (AmpParameters, GroupsHoldTheirParametersInOrder)
{
    EXPECT_EQ (
        idsOfGroup ("amp"),
        (juce::StringArray{"ampLowMidSplit", "ampMidHighSplit", "ampLowPreAsymmetry", "ampLowSaturation",
                           "ampLowWet", "ampLowDry", "ampMidPreAsymmetry", "ampMidSaturation", "ampMidWet",
                           "ampMidDry", "ampHighPreAsymmetry", "ampHighSaturation", "ampHighWet",
                           "ampHighDry", "ampSatMix", "ampWsMix", "ampB", "ampEnabled"}));
    // The group and its first parameter share the id "ampFormula", so a lookup by id has to know
    // which of the two it wants.
    EXPECT_EQ (idsOfGroup ("ampFormula"),
               (juce::StringArray{"ampFormula", "ampFormulaA", "ampFormulaB", "ampFormulaC", "ampFormulaD"}));
    EXPECT_EQ (idsOfGroup ("ampAutoGain"), (juce::StringArray{"ampAutoGain"}));
    EXPECT_EQ (idsOfGroup ("outputHP"), (juce::StringArray{"outputHP"}));
}

TEST (AmpParameters, ANewSaturatorIsOffAndClean)
{
    // Defaults of wet 1, dry 0 and saturation 0 describe the starting state. The split range with
    // skew 0.3 gives low frequencies most of the travel: its midpoint is about 20 + 21980 * 0.099,
    // or 2200.
    for (const auto& spec :
         {ParameterSpec{"ampLowMidSplit", "Amp Low-Mid Split", Kind::floating, 20, 22000, 333, 1, 0.3f, "Hz"},
          ParameterSpec{"ampMidHighSplit", "Amp Mid-High Split", Kind::floating, 20, 22000, 4000, 1, 0.3f,
                        "Hz"},
          ParameterSpec{"ampLowPreAsymmetry", "Amp Low Pre Asymmetry", Kind::floating, -1, 1, 0},
          ParameterSpec{"ampMidSaturation", "Amp Mid Saturation", Kind::floating, 0, 99, 0, 0.1f, 0.4f},
          ParameterSpec{"ampHighWet", "Amp High Wet", Kind::floating, 0, 1, 1},
          ParameterSpec{"ampLowDry", "Amp Low Dry", Kind::floating, 0, 1, 0},
          ParameterSpec{"ampSatMix", "Amp Sat Mix", Kind::floating, 0, 1, 1},
          ParameterSpec{"ampWsMix", "Amp WS Mix", Kind::floating, 0, 1, 0},
          ParameterSpec{"ampB", "Amp B", Kind::floating, 0.01f, 99, 1},
          ParameterSpec{"ampEnabled", "Amp Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"ampFormula", "Amp Formula", Kind::floating, 0, 1, 0},
          ParameterSpec{"ampFormulaC", "Amp Formula C", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"ampAutoGain", "Amp Auto Gain", Kind::toggle, 0, 1, 0},
          ParameterSpec{"outputHP", "Output HP Filter", Kind::toggle, 0, 1, 0}})
        expectParameter (spec);
}

TEST (AmpParameters, ValueTexts)
{
    // The split's text is a bare "333" even though its spec names the unit Hz.
    for (const auto& c : {TextCase{"ampLowMidSplit", 333, "333"},
                          TextCase{"ampLowSaturation", 12.3f, "12.30"}, TextCase{"ampB", 1, "1.00"}})
        expectText (c);
}
