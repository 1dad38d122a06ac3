/*
 * Checks three small rules that panels share, each as plain input and result: a meter level from a
 * peak, a group key from a prefix, and a tempo from an effect that may be missing.
 */
#include <gtest/gtest.h>

#include "gui/panels/framework/PanelSchemeRules.h"

#include <limits>

TEST (PanelSchemeRules, MeterLevelsFromPeaks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float peak;
        bool on;
        float db;
    };
    // Levels are 20 * log10 (peak), so 0.5 gives -6.02. A peak of 1.0e-7 would be -140 and stops
    // at the floor of -100, as do zero, negative and NaN peaks. Switched off gives -60 whatever
    // the peak.
    const Case cases[] = {
        {1.0f, true, 0.0f},     {0.5f, true, -6.0206f},   {0.0f, true, -100.0f},
        {-0.5f, true, -100.0f}, {1.0e-7f, true, -100.0f}, {nan, true, -100.0f},
        {2.0f, true, 6.0206f},  {1.0f, false, -60.0f},    {0.0f, false, -60.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (qs::gui::scheme::meterLevelDb (c.peak, c.on), c.db, 1.0e-3) << c.peak << " " << c.on;
}

TEST (PanelSchemeRules, TheGroupKeyIsThePrefixOrTheDefaultId)
{
    using namespace qs::gui::scheme;
    EXPECT_EQ (groupKey ("", "wah"), "wah");
    EXPECT_EQ (groupKey ("wah2", "wah"), "wah2");
}

TEST (PanelSchemeRules, TempoFallsBackTo120WithoutEffectOrHostTempo)
{
    struct Effect
    {
        double bpm;
        double getTempo() const { return bpm; }
    };
    const Effect ninety{90.0}, unknown{0.0}, negative{-1.0};
    // The type is spelled out because nullptr gives the template nothing to deduce from.
    EXPECT_EQ (qs::gui::scheme::tempoOf<Effect> (nullptr), 120.0);
    EXPECT_EQ (qs::gui::scheme::tempoOf (&ninety), 90.0);
    EXPECT_EQ (qs::gui::scheme::tempoOf (&unknown), 120.0);
    EXPECT_EQ (qs::gui::scheme::tempoOf (&negative), 120.0);
}
