/*
 * Pins both cabinet layouts to literal rectangles, looked up by part name, so a changed length
 * fails on the part it moved. The panel row is laid out inside given bounds, while the advanced
 * grid takes the size of its strip and works from there.
 */
#include <gtest/gtest.h>

#include "gui/panels/modulation_space/CabinetPanelLayouts.h"

using R = juce::Rectangle<int>;

TEST (CabinetPanelLayouts, PanelRowAtScalesOneAndTwo)
{
    const auto one = qs::gui::layoutCabinet (qs::gui::Scaled (1.0f), {0, 0, 480, 135});
    EXPECT_EQ (one["HPFreq"], R (10, 35, 60, 60));
    EXPECT_EQ (one["HPQ"], R (72, 35, 60, 60));
    EXPECT_EQ (one["HPCascade"], R (134, 53, 70, 24));
    EXPECT_EQ (one["LPFreq"], R (209, 35, 60, 60));
    EXPECT_EQ (one["LPQ"], R (271, 35, 60, 60));
    EXPECT_EQ (one["LPCascade"], R (333, 53, 70, 24));
    EXPECT_EQ (one["Volume"], R (408, 35, 60, 60));
    EXPECT_EQ (one["inputMeter"], R (5, 40, 3, 55));
    EXPECT_EQ (one["outputMeter"], R (472, 40, 3, 55));
    EXPECT_EQ (one["gear"], R (445, 105, 20, 20));

    const auto two = qs::gui::layoutCabinet (qs::gui::Scaled (2.0f), {0, 0, 960, 270});
    // The bounds double along with the scale. The output meter keeps its margin to the right edge:
    // 480 - 5 - 3 = 472 above, 960 - 10 - 6 = 944 here.
    EXPECT_EQ (two["HPQ"], R (144, 70, 120, 120));
    EXPECT_EQ (two["HPCascade"], R (268, 106, 140, 48));
    EXPECT_EQ (two["Volume"], R (816, 70, 120, 120));
    EXPECT_EQ (two["outputMeter"], R (944, 80, 6, 110));
}

TEST (CabinetPanelLayouts, AdvancedGridIsElevenColumnsByThreeRows)
{
    EXPECT_EQ (qs::gui::cabinetAdvancedSize (qs::gui::Scaled (1.0f)), juce::Point<int> (720, 247));
    // Only the width doubles; the height is 469, not 494.
    EXPECT_EQ (qs::gui::cabinetAdvancedSize (qs::gui::Scaled (2.0f)), juce::Point<int> (1440, 469));
    const auto b = qs::gui::layoutCabinetAdvanced (qs::gui::Scaled (1.0f), {150, 22});
    EXPECT_EQ (b["strip"], R (5, 5, 150, 22));
    EXPECT_EQ (b["label0"], R (5, 37, 60, 14));
    // Dials count down each column first: dial 4 is column 1, row 1, so x = 5 + 65 and y = 52 +
    // 65.
    EXPECT_EQ (b["dial0"], R (5, 52, 60, 60));   // LS Freq
    EXPECT_EQ (b["dial2"], R (5, 182, 60, 60));  // LS Q
    EXPECT_EQ (b["dial4"], R (70, 117, 60, 60)); // P1 Gain
    EXPECT_EQ (b["label10"], R (655, 37, 60, 14));
    EXPECT_EQ (b["dial32"], R (655, 182, 60, 60)); // HS Q
}
