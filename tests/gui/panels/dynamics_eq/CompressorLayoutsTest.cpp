/*
 * Pins the compressor's layout functions to exact pixel rectangles, calling them directly without
 * building a panel. Each layout is read by name, and a selection of the main panel's names is
 * checked again at scale 2, where the values double.
 */
#include <gtest/gtest.h>

#include "gui/panels/dynamics_eq/CompressorLayouts.h"

using R = juce::Rectangle<int>;

TEST (CompressorLayouts, PanelRowsAtScalesOneAndTwo)
{
    const auto one = qs::gui::layoutCompressor (qs::gui::Scaled (1.0f), {0, 0, 570, 135}, 22);
    EXPECT_EQ (one["crossover"], R (10, 40, 100, 90));
    EXPECT_EQ (one["multiband"], R (115, 40, 90, 22));
    EXPECT_EQ (one["band"], R (115, 64, 90, 22));
    EXPECT_EQ (one["solo"], R (205, 64, 30, 22));
    EXPECT_EQ (one["bandStrip"], R (115, 88, 90, 22));
    EXPECT_EQ (one["Threshold"], R (235, 40, 60, 60));
    EXPECT_EQ (one["Makeup"], R (495, 40, 60, 60));
    EXPECT_EQ (one["autoLabel"], R (235, 104, 40, 22));
    // Each field starts 4 after the one before it ends: 235 + 40 + 4 = 279, then 279 + 82 + 4 =
    // 365.
    EXPECT_EQ (one["autoAttack"], R (279, 104, 82, 22));
    EXPECT_EQ (one["autoRelease"], R (365, 104, 82, 22));
    EXPECT_EQ (one["autoMakeup"], R (451, 104, 82, 22));
    EXPECT_EQ (one["gear"], R (540, 105, 20, 20));

    // The area and the last argument are passed in already doubled.
    const auto two = qs::gui::layoutCompressor (qs::gui::Scaled (2.0f), {0, 0, 1140, 270}, 44);
    EXPECT_EQ (two["crossover"], R (20, 80, 200, 180));
    EXPECT_EQ (two["bandStrip"], R (230, 176, 180, 44));
    EXPECT_EQ (two["Makeup"], R (990, 80, 120, 120));
    EXPECT_EQ (two["autoMakeup"], R (902, 208, 164, 44));
    EXPECT_EQ (two["gear"], R (1080, 210, 40, 40));
}

TEST (CompressorLayouts, AdvancedPanelIs395By102AtScaleOne)
{
    EXPECT_EQ (qs::gui::compressorAdvancedSize (qs::gui::Scaled (1.0f)), juce::Point<int> (395, 102));
    EXPECT_EQ (qs::gui::compressorAdvancedSize (qs::gui::Scaled (2.0f)), juce::Point<int> (790, 204));
    const auto one = qs::gui::layoutCompressorAdvanced (qs::gui::Scaled (1.0f), {150, 22});
    EXPECT_EQ (one["strip"], R (5, 0, 150, 22));
    EXPECT_EQ (one["dial0"], R (5, 37, 60, 60));
    // Dials step by 65, so the sixth starts at 5 + 5 * 65 = 330 and ends at 390, 5 short of the
    // width.
    EXPECT_EQ (one["dial5"], R (330, 37, 60, 60));
}
