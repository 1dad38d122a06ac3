/*
 * Feeds levels to the meter and checks the level it shows, its clipping state, its bar position
 * and the painted colours. The shown level depends on the calls before, so the order of the inputs
 * matters.
 */
#include <gtest/gtest.h>

#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "support/ImageTools.h"

#include <limits>

TEST (LevelMeter, RisesAtOnceAndFallsFifteenPercentPerCall)
{
    struct Step
    {
        float input, shown;
        bool clipping;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A fall covers 15 % of the distance to the input: from -10 towards -100 it gives -10 - 0.15 *
    // 90 = -23.5. Clipping follows the shown level, so input 0 still clips at 0.425. NaN changes
    // nothing, and the infinities jump to 100 and -100.
    const Step steps[] = {
        {-10.0f, -10.0f, false},     {-100.0f, -23.5f, false}, {-100.0f, -34.975f, false},
        {-40.0f, -35.72875f, false}, {-3.0f, -3.0f, false},    {0.5f, 0.5f, true},
        {nan, 0.5f, true},           {0.0f, 0.425f, true},     {-3.0f, -0.0889f, false},
        {inf, 100.0f, true},         {-inf, -100.0f, false},
    };
    qs::qsLevelMeter meter;
    meter.setSize (8, 100);
    for (const auto& step : steps)
    {
        meter.setLevelDb (step.input);
        EXPECT_NEAR (meter.getLevelDb(), step.shown, 1.0e-3f) << step.input;
        EXPECT_EQ (meter.isClipping(), step.clipping) << step.input;
    }

    qs::qsLevelMeter bounds;
    bounds.setLevelDb (-70.0f);
    EXPECT_EQ (bounds.getPosition(), 0.0f) << "below -60 dB the bar is empty";
    bounds.setLevelDb (9.0f);
    EXPECT_EQ (bounds.getPosition(), 1.0f) << "above +6 dB it is full";
}

TEST (LevelMeter, PaintsTheBarInTheFillColourAndRedWhileClipping)
{
    qsCustomLookAndFeel laf;
    laf.cornerRadius = 0.0f;
    juce::Component parent;
    parent.setLookAndFeel (&laf);
    qs::qsLevelMeter meter;
    parent.addAndMakeVisible (meter);
    // 66 px for the 66 dB from -60 to +6 makes one pixel per dB.
    meter.setBounds (0, 0, 8, 66);

    meter.setLevelDb (-27.0f); // half way
    auto image = qs::test::renderComponent (meter);
    EXPECT_EQ (image.getPixelAt (4, 60), laf.fillColour);
    EXPECT_EQ (image.getPixelAt (4, 5), laf.trackColour);

    meter.setLevelDb (0.5f);
    image = qs::test::renderComponent (meter);
    EXPECT_EQ (image.getPixelAt (4, 60), juce::Colour (0xFFFF0000));

    parent.setLookAndFeel (nullptr);
    // Both calls only fall part of the way, from 0.5 to about -14.6 and then to about -16.4 dB.
    // The bar is then about 44 px high, with y 60 inside it and y 5 above it.
    meter.setLevelDb (-100.0f);
    meter.setLevelDb (-27.0f);
    image = qs::test::renderComponent (meter);
    EXPECT_EQ (image.getPixelAt (4, 60), juce::Colour (0xFF00CC88)) << "another look and feel";
    EXPECT_EQ (image.getPixelAt (4, 5), juce::Colour (0xFF333333));
}
