/*
 * Pins the layouts of the phaser, tremolo, delay, flanger and wah panels to literal pixel
 * rectangles, looked up by part name. Each layout function takes a scale and returns the
 * rectangles; the delay also needs the size of its filter section. Scales 1 and 2 catch a length
 * that is left unscaled, and the wah adds 1.5, where truncation shows. The last test covers the
 * rule that decides when the phaser's waveform box is visible.
 */
#include <gtest/gtest.h>

#include "gui/panels/modulation_space/ModulationPanelLayouts.h"

using R = juce::Rectangle<int>;

TEST (ModulationPanelLayouts, PhaserRowsAtScalesOneAndTwo)
{
    const auto one = qs::gui::layoutPhaser (qs::gui::Scaled (1.0f));
    EXPECT_EQ (one["rate"], R (10, 40, 130, 60));
    EXPECT_EQ (one["range"], R (140, 40, 100, 90));
    EXPECT_EQ (one["feedback"], R (240, 40, 60, 60));
    // A gap of 5 units separates the mix from the feedback: 240 + 60 + 5 = 305.
    EXPECT_EQ (one["mix"], R (305, 40, 60, 60));
    EXPECT_EQ (one["mode"], R (10, 105, 130, 22));
    EXPECT_EQ (one["waveform"], R (245, 105, 60, 22));
    EXPECT_EQ (one["stages"], R (310, 105, 50, 22));

    const auto two = qs::gui::layoutPhaser (qs::gui::Scaled (2.0f));
    EXPECT_EQ (two["rate"], R (20, 80, 260, 120));
    EXPECT_EQ (two["range"], R (280, 80, 200, 180));
    EXPECT_EQ (two["feedback"], R (480, 80, 120, 120));
    EXPECT_EQ (two["mix"], R (610, 80, 120, 120));
    EXPECT_EQ (two["mode"], R (20, 210, 260, 44));
    EXPECT_EQ (two["waveform"], R (490, 210, 120, 44));
    EXPECT_EQ (two["stages"], R (620, 210, 100, 44));
}

TEST (ModulationPanelLayouts, TremoloRowsAtScalesOneAndTwo)
{
    const auto one = qs::gui::layoutTremolo (qs::gui::Scaled (1.0f));
    EXPECT_EQ (one["rate"], R (10, 40, 130, 60));
    EXPECT_EQ (one["depth"], R (140, 40, 60, 60));
    // The waveform box starts at 5, further left than the rate section above it at 10.
    EXPECT_EQ (one["waveform"], R (5, 105, 80, 22));

    const auto two = qs::gui::layoutTremolo (qs::gui::Scaled (2.0f));
    EXPECT_EQ (two["rate"], R (20, 80, 260, 120));
    EXPECT_EQ (two["depth"], R (280, 80, 120, 120));
    EXPECT_EQ (two["waveform"], R (10, 210, 160, 44));
}

// The filter section keeps the size it reports; feedback sits right of the rate section, the mix
// 5 units right of the filter.
TEST (ModulationPanelLayouts, DelayRowsAtScalesOneAndTwo)
{
    const auto one = qs::gui::layoutDelay (qs::gui::Scaled (1.0f), {160, 90});
    EXPECT_EQ (one["rate"], R (10, 40, 130, 60));
    EXPECT_EQ (one["feedback"], R (140, 40, 60, 60));
    EXPECT_EQ (one["filter"], R (200, 40, 160, 90));
    EXPECT_EQ (one["mix"], R (365, 40, 60, 60));
    EXPECT_EQ (one["spillover"], R (20, 105, 90, 22));

    // The filter size is passed in pixels that are already scaled and must not be scaled again.
    // The mix follows from it: 400 + 320 + 10 = 730.
    const auto two = qs::gui::layoutDelay (qs::gui::Scaled (2.0f), {320, 180});
    EXPECT_EQ (two["rate"], R (20, 80, 260, 120));
    EXPECT_EQ (two["feedback"], R (280, 80, 120, 120));
    EXPECT_EQ (two["filter"], R (400, 80, 320, 180));
    EXPECT_EQ (two["mix"], R (730, 80, 120, 120));
    EXPECT_EQ (two["spillover"], R (40, 210, 180, 44));
}

TEST (ModulationPanelLayouts, FlangerRowsAtScalesOneAndTwo)
{
    const auto one = qs::gui::layoutFlanger (qs::gui::Scaled (1.0f));
    EXPECT_EQ (one["rate"], R (10, 40, 130, 60));
    EXPECT_EQ (one["range"], R (140, 40, 100, 90));
    EXPECT_EQ (one["feedback"], R (240, 40, 60, 60));
    // Unlike in the phaser, the mix touches the feedback knob: 240 + 60 = 300.
    EXPECT_EQ (one["mix"], R (300, 40, 60, 60));
    EXPECT_EQ (one["mode"], R (10, 105, 130, 22));
    EXPECT_EQ (one["waveform"], R (250, 105, 70, 22));

    const auto two = qs::gui::layoutFlanger (qs::gui::Scaled (2.0f));
    EXPECT_EQ (two["rate"], R (20, 80, 260, 120));
    EXPECT_EQ (two["range"], R (280, 80, 200, 180));
    EXPECT_EQ (two["feedback"], R (480, 80, 120, 120));
    EXPECT_EQ (two["mix"], R (600, 80, 120, 120));
    EXPECT_EQ (two["mode"], R (20, 210, 260, 44));
    EXPECT_EQ (two["waveform"], R (500, 210, 140, 44));
}

// Every length is truncated on its own, and the bar's height correction toward zero (87 at 1).
TEST (ModulationPanelLayouts, WahBarsOverlapTheRangeKnobByTenUnits)
{
    // The expected rectangles of the wah's four parts at one scale.
    struct Case
    {
        float scale;
        R position, range, resonance, mix;
    };
    // The row for 1.5 is where the order of truncation matters. A bar is 29 * 1.5 = 43.5, cut to
    // 43 wide, and 131 high, 4 less than the knob's 135. The mix starts where the resonance bar
    // ends: 177 + 43 = 220.
    const Case cases[] = {
        {1.0f, {10, 40, 29, 87}, {29, 40, 100, 90}, {119, 40, 29, 87}, {148, 40, 29, 87}},
        {2.0f, {20, 80, 58, 174}, {58, 80, 200, 180}, {238, 80, 58, 174}, {296, 80, 58, 174}},
        {1.5f, {14, 60, 43, 131}, {42, 60, 150, 135}, {177, 60, 43, 131}, {220, 60, 43, 131}},
    };
    for (const auto& c : cases)
    {
        const auto l = qs::gui::layoutWah (qs::gui::Scaled (c.scale));
        EXPECT_EQ (l["position"], c.position) << c.scale;
        EXPECT_EQ (l["range"], c.range) << c.scale;
        EXPECT_EQ (l["resonance"], c.resonance) << c.scale;
        EXPECT_EQ (l["mix"], c.mix) << c.scale;
        // The overlap must survive truncation of the separate lengths: at 1.5 the position bar
        // ends at 14 + 43 = 57 and the knob starts at 42, which leaves 15.
        EXPECT_EQ (l["position"].getIntersection (l["range"]).getWidth(), (int)(10.0f * c.scale));
        EXPECT_EQ (l["resonance"].getIntersection (l["range"]).getWidth(), (int)(10.0f * c.scale));
    }
}

TEST (ModulationPanelLayouts, PhaserWaveformShowsOnlyOutsideTheBarberpoleModes)
{
    // These are box ids, which start at 1, not parameter values. Only 2 and 3 hide the waveform; 4
    // shows it again, so a test for "2 and above" would be wrong. Ids that match no item, 0 and
    // -1, leave it shown.
    const std::pair<int, bool> table[] = {{0, true},  {1, true}, {2, false},
                                          {3, false}, {4, true}, {-1, true}};
    for (const auto& [id, shown] : table)
        EXPECT_EQ (qs::gui::phaserShowsWaveformForModeId (id), shown) << id;
}
