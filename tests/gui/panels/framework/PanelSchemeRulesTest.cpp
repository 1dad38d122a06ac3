#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelSchemeRules.h"

#include <limits>

using R = juce::Rectangle<int>;

TEST (PanelSchemeRules, FrameMetersAndSwitchAtScalesOneAndTwo)
{
    qsCustomLookAndFeel laf;
    const auto one = qs::gui::scheme::frameLayout (&laf, 375, 135);
    EXPECT_EQ (one.frame, R (0, 0, 375, 135));
    EXPECT_EQ (one.enableSwitch, R (4, 4, 22, 22));
    EXPECT_EQ (one.stripOrigin, juce::Point<int> (30, 4));
    EXPECT_EQ (one.inputMeter, R (5, 40, 3, 60));
    EXPECT_EQ (one.outputMeter, R (367, 40, 3, 60));
    EXPECT_EQ (one.controlsX, 10);
    EXPECT_EQ (one.controlsY, 40);

    laf.uiScale = 2.0f;
    const auto two = qs::gui::scheme::frameLayout (&laf, 750, 270);
    EXPECT_EQ (two.enableSwitch, R (8, 8, 44, 44));
    EXPECT_EQ (two.stripOrigin, juce::Point<int> (60, 8));
    EXPECT_EQ (two.inputMeter, R (10, 80, 6, 120));
    EXPECT_EQ (two.outputMeter, R (734, 80, 6, 120));

    // Each length is truncated by itself: 2 x floor(5 x 1.5) is 14, not floor(10 x 1.5).
    laf.uiScale = 1.5f;
    const auto odd = qs::gui::scheme::frameLayout (&laf, 300, 200);
    EXPECT_EQ (odd.controlsX, 14);
    EXPECT_EQ (odd.outputMeter, R (300 - 7 - 4, 60, 4, 90));
}

TEST (PanelSchemeRules, MeterLevelsFromPeaks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float peak;
        bool on;
        float db;
    };
    const Case cases[] = {
        {1.0f, true, 0.0f},     {0.5f, true, -6.0206f},   {0.0f, true, -100.0f},
        {-0.5f, true, -100.0f}, {1.0e-7f, true, -100.0f}, {nan, true, -100.0f},
        {2.0f, true, 6.0206f},  {1.0f, false, -60.0f},    {0.0f, false, -60.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (qs::gui::scheme::meterLevelDb (c.peak, c.on), c.db, 1.0e-3) << c.peak << " " << c.on;
}

TEST (PanelSchemeRules, GroupListsKeepTheEnableSwitchOutOfThePanelKey)
{
    using namespace qs::gui::scheme;
    EXPECT_EQ (groupKey ("", "wah"), "wah");
    EXPECT_EQ (groupKey ("wah2", "wah"), "wah2");
    EXPECT_EQ (mainGroups ("wah2", "post"), juce::StringArray ({"global", "wah2", "post"}));
    EXPECT_EQ (mainGroups ("phaser", ""), juce::StringArray ({"global", "phaser"}));
    EXPECT_EQ (enableSwitchGroups ("post"), juce::StringArray ({"global", "post"}));
    EXPECT_EQ (enableSwitchGroups (""), juce::StringArray ({"global"}));
}

TEST (PanelSchemeRules, TempoFallsBackTo120WithoutEffectOrHostTempo)
{
    struct Effect
    {
        double bpm;
        double getTempo() const { return bpm; }
    };
    const Effect ninety{90.0}, unknown{0.0}, negative{-1.0};
    EXPECT_EQ (qs::gui::scheme::tempoOf<Effect> (nullptr), 120.0);
    EXPECT_EQ (qs::gui::scheme::tempoOf (&ninety), 90.0);
    EXPECT_EQ (qs::gui::scheme::tempoOf (&unknown), 120.0);
    EXPECT_EQ (qs::gui::scheme::tempoOf (&negative), 120.0);
}
