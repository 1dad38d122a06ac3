/*
 * Checks the "breath" group: its id order, each parameter's range and default, the choice texts,
 * and the conversion between values and texts. The first test looks at the declared parameters,
 * the second at what is shown and typed. Typed input outside a range is expected to end at the
 * nearest limit instead of being refused.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

using namespace qs::test;

TEST (BreathParameters, ANewBreathControlIsOffInTargetMode)
{
    EXPECT_EQ (
        idsOfGroup ("breath"),
        (juce::StringArray{"breathEnabled", "breathMode", "breathTone", "breathListen", "breathReduction",
                           "breathTarget", "breathSensitivity", "breathBoundary", "breathMinLength",
                           "breathHold", "breathFadeIn", "breathFadeOut", "breathAdapt"}));

    for (const auto& spec :
         {ParameterSpec{"breathEnabled", "Breath Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"breathMode", "Breath Mode", Kind::choice, 0, 1, 0},
          ParameterSpec{"breathTone", "Breath Tone", Kind::choice, 0, 1, 0},
          ParameterSpec{"breathListen", "Breath Listen", Kind::choice, 0, 2, 0},
          ParameterSpec{"breathReduction", "Breath Reduction", Kind::floating, -40, 0, -12, 0, 1, "dB"},
          ParameterSpec{"breathTarget", "Breath Target", Kind::floating, -50, -10, -30, 0, 1, "dB"},
          ParameterSpec{"breathSensitivity", "Breath Sensitivity", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"breathBoundary", "Breath Boundary", Kind::floating, 2000, 8000, 4500, 1, 0.5f},
          ParameterSpec{"breathMinLength", "Breath Min Length", Kind::floating, 20, 200, 60, 0, 1, "ms"},
          ParameterSpec{"breathHold", "Breath Hold", Kind::floating, 0, 100, 30, 0, 1, "ms"},
          ParameterSpec{"breathFadeIn", "Breath Fade In", Kind::floating, 5, 100, 25, 0, 1, "ms"},
          ParameterSpec{"breathFadeOut", "Breath Fade Out", Kind::floating, 2, 50, 10, 0, 1, "ms"},
          ParameterSpec{"breathAdapt", "Breath Adapt", Kind::floating, 0, 1, 0.3f}})
        expectParameter (spec);

    // The table's default 0 selects the first text of each list, so a new breath control starts in
    // Target mode with the Full tone and listening off.
    expectChoices ("breathMode", {"Target", "Gain"});
    expectChoices ("breathTone", {"Full", "HF"});
    expectChoices ("breathListen", {"Off", "Breaths", "Delta"});

    const auto* boundary = findParameter ("breathBoundary");
    ASSERT_NE (boundary, nullptr);
    // A skew of 0.5 squares the position, so halfway gives 2000 + 6000 * 0.25 = 3500, well below
    // the arithmetic middle of 5000.
    EXPECT_NEAR (boundary->convertFrom0to1 (0.5f), 3500, 0.5f);
}

TEST (BreathParameters, ValueTextsAndLimits)
{
    // Milliseconds change precision with size: 60 shows no decimals, while 2 shows two.
    for (const auto& c :
         {TextCase{"breathReduction", -12, "-12.0 dB"}, TextCase{"breathTarget", -30, "-30.0 dB"},
          TextCase{"breathBoundary", 4500, "4.50 kHz"}, TextCase{"breathMinLength", 60, "60 ms"},
          TextCase{"breathFadeOut", 2, "2.00 ms"}, TextCase{"breathAdapt", 0.3f, "0.30"}})
        expectText (c);

    // In the target's range of -50 to -10, "0" ends at -10 and "-80" at -50. The reduction stops
    // at 0, so typing "6" cannot turn it into a boost.
    for (const auto& c : {TypedCase{"breathTarget", "0", -10}, TypedCase{"breathTarget", "-80", -50},
                          TypedCase{"breathReduction", "6", 0}, TypedCase{"breathBoundary", "3.5k", 3500}})
        expectTyped (c);
}
