// The art's strokes at the interface scale: on a page of twice the size at scale 2 a stroke is
// twice as wide in pixels as at scale 1, drawn as paths or through the finish's raster.
#include "support/ArtFrameRig.h"

#include <gtest/gtest.h>

using namespace qs::gui;

namespace
{
// The ink of a column across the first ridge: the sum of the art's coverage over the rows near it.
float inkAcrossFirstRow (float scale, bool finished)
{
    const juce::Rectangle<float> page (12.0f * scale, 2.0f * scale, 1429.0f * scale, 937.0f * scale);
    qs::test::ArtFrameRig rig (page, 7u);
    rig.input.uiScale = scale;
    if (finished)
        rig.input.finish.vignette = 1.0f; // the paths become one raster image
    ArtSettings settings;
    settings.mode = 3; // Ridgelines, flattened into straight rows of one width
    settings.ridge.amplitude = 0.0f;
    settings.ridge.fill = 0.0f;
    settings.ridge.rowCount = 4;
    settings.ridge.field.widthMin = settings.ridge.field.widthMax = 2.0f;
    settings.ridge.field.opacityMin = settings.ridge.field.opacityMax = 1.0f;
    EXPECT_TRUE (rig.step (settings));
    EXPECT_EQ (rig.frame.layers.empty(), false);
    EXPECT_EQ (rig.frame.layers.front().isImage(), finished);

    const auto image =
        rig.paint (juce::roundToInt (1453.0f * scale), juce::roundToInt (946.0f * scale), 1.0f);
    const int x = juce::roundToInt (page.getCentreX());
    const float rowY = page.getY() + page.getHeight() / 5.0f;
    const float full = (float)juce::Colour (rig.input.artColour).getRed();
    float ink = 0.0f;
    for (int y = (int)(rowY - 10.0f * scale); y <= (int)(rowY + 10.0f * scale); ++y)
        ink += (float)image.getPixelAt (x, y).getRed() / full;
    return ink;
}
} // namespace

TEST (ArtStrokes, AtInterfaceScaleTwoAStrokeIsTwiceAsWide)
{
    for (const bool finished : {false, true})
    {
        const float one = inkAcrossFirstRow (1.0f, finished), two = inkAcrossFirstRow (2.0f, finished);
        EXPECT_NEAR (one, 2.0f, 0.2f) << finished;
        EXPECT_NEAR (two / one, 2.0f, 0.1f) << finished;
    }
}

// Interference's cells, wavelengths and rings are given at scale 1: on a page twice the size
// at scale 2 it samples as many points and draws the same fringes, twice as large.
TEST (ArtStrokes, AtInterfaceScaleTwoInterferenceShowsTheSamePictureEnlarged)
{
    const auto frameAt = [] (float scale, int& items)
    {
        const juce::Rectangle<float> page (12.0f * scale, 2.0f * scale, 1429.0f * scale, 937.0f * scale);
        qs::test::ArtFrameRig rig (page, 7u);
        rig.input.uiScale = scale;
        ArtSettings settings;
        settings.mode = 9; // Interference
        settings.interference.showSources = true;
        EXPECT_TRUE (rig.step (settings));
        items = rig.modes[(size_t)settings.mode]->getLastItemCount();
        return rig.paint (juce::roundToInt (1453.0f * scale), juce::roundToInt (946.0f * scale), 1.0f);
    };
    int itemsOne = 0, itemsTwo = 0;
    const auto one = frameAt (1.0f, itemsOne), two = frameAt (2.0f, itemsTwo);
    ASSERT_GT (itemsOne, 0);
    EXPECT_NEAR ((double)itemsTwo / itemsOne, 1.0, 0.02);
    // Ink (over 2 x 2 blocks at scale 2) matches the scale-1 picture nearly everywhere.
    int inked = 0, apart = 0;
    for (int y = 0; y < one.getHeight(); ++y)
        for (int x = 0; x < one.getWidth(); ++x)
        {
            const bool a = one.getPixelAt (x, y).getBrightness() > 0.3f;
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += two.getPixelAt (2 * x + (k & 1), 2 * y + k / 2).getBrightness();
            const bool b = sum / 4.0f > 0.3f;
            inked += a ? 1 : 0;
            apart += a != b ? 1 : 0;
        }
    ASSERT_GT (inked, 1000);
    EXPECT_LT ((double)apart / inked, 0.25);
}
