/*
 * Checks the global modulation and limiter parameters, including two retired limiter parameters
 * that stay in the tree but are not automatable. The first two tests compare rows, choices, group
 * order and texts through the shared helpers. The last one sets a retired parameter on its own
 * host and reads the value back from both the live parameter and the saved state.
 */
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

using namespace qs::test;

TEST (LimiterParameters, RowsMatchTheirTablesWithTheRetiredOnesNotAutomatable)
{
    // The trailing false marks a row as not automatable. The retired rows are still part of the
    // group order checked below, so removing one would fail this test as well as the row check.
    const ParameterSpec specs[] = {
        {"globalModRate", "Global Mod Rate", Kind::floating, 0.0f, 99.0f, 7.83f, 0.01f, 0.4f},
        {"globalModSmoothing", "Global Mod Smoothing", Kind::floating, 0.0f, 9.0f, 1.0f, 0.01f, 0.5f},
        {"globalModRatio", "Global Mod Ratio", Kind::choice, 0.0f, 7.0f, 4.0f},
        {"limiterInput", "Limiter Input", Kind::floating, -24.0f, 12.0f, 0.0f, 0.0f, 1.0f, "dB"},
        {"limiterThreshold", "Limiter Threshold", Kind::floating, -60.0f, 0.0f, -1.0f, 0.0f, 1.0f, "dB"},
        {"limiterAttack", "Limiter Attack (retired)", Kind::floating, 0.1f, 10.0f, 0.5f, 0.0f, 1.0f, "ms",
         false},
        {"limiterRelease", "Limiter Release", Kind::floating, 10.0f, 1000.0f, 100.0f, 0.0f, 1.0f, "ms"},
        {"limiterMakeup", "Limiter Makeup (retired)", Kind::floating, -12.0f, 12.0f, 0.0f, 0.0f, 1.0f, "",
         false},
        {"limiterEnabled", "Limiter Enabled", Kind::toggle, 0.0f, 1.0f, 1.0f},
    };
    for (const auto& spec : specs)
        expectParameter (spec);

    // The default index of 4 selects "x1". Inserting an entry before it would shift the meaning of
    // that index, so the order matters as much as the labels.
    expectChoices ("globalModRatio", {"Off", "x1/8", "x1/4", "x1/2", "x1", "x2", "x4", "x8"});
    EXPECT_EQ (idsOfGroup ("globalModulation"),
               juce::StringArray ({"globalModRate", "globalModSmoothing", "globalModRatio"}));
    EXPECT_EQ (idsOfGroup ("limiter"),
               juce::StringArray ({"limiterInput", "limiterThreshold", "limiterAttack", "limiterRelease",
                                   "limiterMakeup", "limiterEnabled"}));
}

TEST (LimiterParameters, ShowAndReadTheirTexts)
{
    const TextCase texts[] = {
        {"limiterInput", 0.0f, "0.0 dB"},     {"limiterThreshold", -1.0f, "-1.0 dB"},
        {"limiterAttack", 0.5f, "0.50 ms"},   {"limiterMakeup", 0.0f, "0.00"},
        {"limiterRelease", 100.0f, "100 ms"}, {"limiterRelease", 1000.0f, "1.00 s"},
        {"limiterRelease", 999.0f, "999 ms"}, {"limiterEnabled", 1.0f, "On"},
        {"globalModRatio", 4.0f, "x1"},       {"globalModRatio", 0.0f, "Off"},
        {"globalModRatio", 7.0f, "x8"},       {"globalModSmoothing", 1.0f, "1.00x"},
        {"globalModRate", 7.83f, "7.83 Hz"},
    };
    for (const auto& c : texts)
        expectText (c);

    // "7.834" snaps to 7.83 because the rate moves in steps of 0.01, and "120" is cut to the
    // maximum of 99. "0.5 s" is converted to the parameter's own milliseconds.
    const TypedCase typed[] = {
        {"limiterRelease", "0.5 s", 500.0f},   {"limiterAttack", "2 ms", 2.0f},
        {"globalModRate", "7.834", 7.83f},     {"globalModRate", "120", 99.0f},
        {"globalModSmoothing", "1.00x", 1.0f}, {"limiterThreshold", "-1.0 dB", -1.0f},
    };
    for (const auto& c : typed)
        expectTyped (c);
}

TEST (LimiterParameters, RetiredParametersKeepTheValueSetOnThem)
{
    // A host of its own keeps the changed value away from tests that read the shared one.
    ParameterHost host;
    auto* attack = host.tree.getParameter ("limiterAttack");
    ASSERT_NE (attack, nullptr);
    // The setter takes a normalised value, so 7.5 must be converted first: (7.5 - 0.1) / 9.9 is
    // about 0.747. Passing 7.5 directly would not mean 7.5 ms.
    attack->setValueNotifyingHost (attack->convertTo0to1 (7.5f));
    EXPECT_FLOAT_EQ (host.tree.getRawParameterValue ("limiterAttack")->load(), 7.5f);
    // copyState brings the tree up to date with the live values before copying, so the new value
    // is found in the child with this id without waiting for a timer.
    EXPECT_FLOAT_EQ (
        (float)host.tree.copyState().getChildWithProperty ("id", "limiterAttack").getProperty ("value"),
        7.5f);
}
