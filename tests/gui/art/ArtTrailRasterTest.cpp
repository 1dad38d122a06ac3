// The trail raster against the framework's fill of the stroke's outline, on lines that cross and
// run over one another.
#include "gui/art/ArtTrailRaster.h"
#include "gui/art/ArtFramePainter.h"
#include "support/ImageTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qs::gui;

namespace
{
constexpr int W = 200, H = 150;

juce::Image frameworkTrail (const juce::Path& path, float width, float opacity)
{
    juce::Image image (juce::Image::SingleChannel, W, H, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha (opacity));
    g.strokePath (path,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

juce::Image rasterTrail (const juce::Path& path, float width, float opacity)
{
    juce::Image image (juce::Image::SingleChannel, W, H, true, juce::SoftwareImageType());
    strokeArtTrail (image, path, {}, width, juce::Colours::white.withAlpha (opacity));
    return image;
}

juce::Path polyline (const std::vector<juce::Point<float>>& points)
{
    juce::Path p;
    p.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        p.lineTo (points[i]);
    return p;
}
} // namespace

// Where lines cross or run over one another the framework's fill adds their shares up (to a whole
// pixel), where two segments of one line meet it counts them once: the raster leaves the same
// ink, at the widths the art draws such trails.
TEST (ArtTrailRaster, DrawsWhatTheFrameworkFillOfTheOutlineDraws)
{
    struct Case
    {
        const char* name;
        std::function<juce::Path()> make;
    };
    const std::vector<Case> cases = {
        {"two lines crossing",
         []
         {
             juce::Path p;
             p.startNewSubPath (10.3f, 12.7f);
             p.lineTo (188.1f, 139.4f);
             p.startNewSubPath (15.6f, 131.2f);
             p.lineTo (181.9f, 18.8f);
             return p;
         }},
        {"a star of lines through one point",
         []
         {
             juce::Path p;
             for (int i = 0; i < 12; ++i)
             {
                 const float a = 0.2618f * (float)i + 0.1f;
                 p.startNewSubPath (100.2f - 70.0f * std::cos (a), 75.4f - 60.0f * std::sin (a));
                 p.lineTo (100.2f + 70.0f * std::cos (a), 75.4f + 60.0f * std::sin (a));
             }
             return p;
         }},
        {"a triangle run round sixty times (an orbit that settled on a cycle)",
         []
         {
             std::vector<juce::Point<float>> points;
             for (int i = 0; i < 180; ++i)
                 points.push_back (i % 3 == 0   ? juce::Point<float> (20.4f, 14.2f)
                                   : i % 3 == 1 ? juce::Point<float> (181.3f, 70.6f)
                                                : juce::Point<float> (33.8f, 136.1f));
             return polyline (points);
         }},
        {"a trail through a cloud",
         []
         {
             juce::Random random (83);
             std::vector<juce::Point<float>> points;
             for (int i = 0; i < 300; ++i)
                 points.push_back ({8.0f + 184.0f * random.nextFloat(), 6.0f + 138.0f * random.nextFloat()});
             return polyline (points);
         }},
        {"a zigzag folding back on itself",
         []
         {
             std::vector<juce::Point<float>> points;
             for (int i = 0; i < 24; ++i)
                 points.push_back ({i % 2 == 0 ? 15.0f + 0.7f * (float)i : 185.0f - 0.4f * (float)i,
                                    20.0f + 4.3f * (float)i});
             return polyline (points);
         }},
        {"a spiral of curves",
         []
         {
             juce::Path p;
             p.startNewSubPath (100.0f, 75.0f);
             for (int i = 1; i < 14; ++i)
             {
                 const float r = 5.0f * (float)i, a = 1.3f * (float)i;
                 p.quadraticTo (100.0f + r * std::cos (a - 0.6f), 75.0f + 0.8f * r * std::sin (a - 0.6f),
                                100.0f + r * std::cos (a), 75.0f + 0.8f * r * std::sin (a));
             }
             return p;
         }},
    };
    for (const auto& c : cases)
        for (const float width : {0.5f, 1.0f, 2.0f, 4.0f})
            for (const float opacity : {1.0f, 0.15f})
            {
                SCOPED_TRACE (juce::String (c.name) + ", width " + juce::String (width) + ", opacity " +
                              juce::String (opacity));
                const auto path = c.make();
                const auto reference = frameworkTrail (path, width, opacity);
                const auto drawn = rasterTrail (path, width, opacity);
                const auto d = qs::test::compareInk (reference, drawn, juce::Colours::transparentBlack);
                EXPECT_GT (d.inkA, 0.0);
                // Joints of short segments (the curves) come out a little brighter than the
                // framework's, whose outline dips there.
                EXPECT_NEAR (d.inkRatio(), 1.0, 0.06);
                EXPECT_LT (d.meanOnInk, 8.0);
                EXPECT_LT (d.overSixteen, d.inked / 8);
            }
}

// Points millions of pixels away (a diverging orbit) lose the framework's outline its precision;
// the raster draws what the same lines cut a little way past the picture draw there.
TEST (ArtTrailRaster, LinesRunningFarOffThePictureDrawTheirPartWithin)
{
    const std::vector<juce::Point<float>> points = {
        {100.0f, 75.0f}, {3.0e6f, 1.1e6f}, {-2.0e7f, 90.0f}, {60.0f, 40.0f}, {95.0f, -4.0e8f}};
    juce::Path far, cut;
    far.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
    {
        far.lineTo (points[i]);
        // The part within a box a thousand pixels round the picture.
        const double x0 = points[i - 1].x, y0 = points[i - 1].y, dx = points[i].x - x0, dy = points[i].y - y0;
        double from = 0.0, to = 1.0;
        for (const auto& [p, q] : {std::pair{-dx, x0 + 1000.0}, std::pair{dx, W + 1000.0 - x0},
                                   std::pair{-dy, y0 + 1000.0}, std::pair{dy, H + 1000.0 - y0}})
            if (p != 0.0)
                (p < 0.0 ? from : to) = p < 0.0 ? std::max (from, q / p) : std::min (to, q / p);
        if (from < to)
        {
            cut.startNewSubPath ((float)(x0 + from * dx), (float)(y0 + from * dy));
            cut.lineTo ((float)(x0 + to * dx), (float)(y0 + to * dy));
        }
    }
    for (const float width : {0.5f, 2.0f})
    {
        SCOPED_TRACE (width);
        const auto d = qs::test::compareInk (frameworkTrail (cut, width, 1.0f),
                                             rasterTrail (far, width, 1.0f), juce::Colours::transparentBlack);
        EXPECT_GT (d.inkA, 0.0);
        EXPECT_NEAR (d.inkRatio(), 1.0, 0.06);
        EXPECT_LT (d.meanOnInk, 8.0);
        EXPECT_LT (d.overSixteen, d.inked / 8);
    }
}

// A frame's crossing trail (an orbit's first points, then the cycle it settles on) through the
// painter, which hands it to the raster, against the framework's stroke of it, in the worker's
// pictures and over nothing, at both pixel scales.
TEST (ArtTrailRaster, ThePainterDrawsAFramesCrossingTrailAsTheFrameworkDoes)
{
    juce::Random random (8);
    juce::Path trail;
    trail.startNewSubPath (100.0f, 75.0f);
    for (int i = 0; i < 40; ++i)
        trail.lineTo (10.0f + 180.0f * random.nextFloat(), 8.0f + 134.0f * random.nextFloat());
    for (int i = 0; i < 90; ++i)
        trail.lineTo (i % 3 == 0   ? juce::Point<float> (30.2f, 20.7f)
                      : i % 3 == 1 ? juce::Point<float> (170.6f, 64.1f)
                                   : juce::Point<float> (52.3f, 131.8f));
    ArtFrame frame;
    addArtPath (frame.layers, std::move (trail), 0.5f, 0.6f, false);
    frame.layers.back().linesCross = true;
    const struct
    {
        juce::Image::PixelFormat format;
        juce::Colour background, art;
    } targets[] = {{juce::Image::RGB, juce::Colour (0xFF1B1E23), juce::Colour (0xFFE6A040)},
                   {juce::Image::ARGB, juce::Colour (0xFF1B1E23), juce::Colour (0xFF40A0E6)},
                   {juce::Image::ARGB, juce::Colours::transparentBlack, juce::Colours::white}};
    for (const float scale : {1.0f, 2.0f})
        for (const auto& target : targets)
        {
            SCOPED_TRACE (juce::String (scale) + " " + target.background.toString());
            const auto draw = [&] (bool frameworkStrokes)
            {
                juce::Image picture (target.format, juce::roundToInt (W * scale),
                                     juce::roundToInt (H * scale), true, juce::SoftwareImageType());
                juce::Graphics g (picture);
                if (!target.background.isTransparent())
                    g.fillAll (target.background);
                g.addTransform (juce::AffineTransform::scale (scale));
                ArtFramePainter painter;
                painter.frameworkStrokes = frameworkStrokes;
                painter.paint (g, picture, juce::AffineTransform::scale (scale), frame, target.art, nullptr);
                return picture;
            };
            const auto d = qs::test::compareInk (draw (true), draw (false), target.background);
            EXPECT_GT (d.inked, 500);
            EXPECT_NEAR (d.inkRatio(), 1.0, 0.06);
            EXPECT_LT (d.meanOnInk, 8.0);
            EXPECT_LT (d.overSixteen, d.inked / 8);
        }
}
