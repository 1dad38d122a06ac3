// The trail raster against the framework's fill of the stroke's outline, on lines that cross and
// run over one another.
#include "gui/art/ArtTrailRaster.h"
#include "gui/art/ArtFramePainter.h"
#include "support/ImageTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace qs::gui;

namespace
{
constexpr int W = 200, H = 150;

juce::Image rasterTrail (const juce::Path& path, float width, float opacity, int w = W, int h = H)
{
    juce::Image image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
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

juce::Path cloudTrail (int points, float w, float h)
{
    juce::Random random (83);
    std::vector<juce::Point<float>> cloud;
    for (int i = 0; i < points; ++i)
        cloud.push_back (
            {0.04f * w + 0.92f * w * random.nextFloat(), 0.04f * h + 0.92f * h * random.nextFloat()});
    return polyline (cloud);
}

// The raster's single-channel picture (ink at that opacity) against the framework's: the figures
// its approximations give, the differences scaled to the ink's full value.
void expectLikeTheFramework (const qs::test::InkDifference& d, float opacity)
{
    EXPECT_GT (d.inkRatio(), 0.97);
    EXPECT_LT (d.inkRatio(), 1.05);
    EXPECT_LT (d.meanOnInk, 7.0 * opacity);
    EXPECT_LE (d.worst, 210.0 * opacity);
    EXPECT_LT (d.overSixteen, std::max (2, d.inked / 8));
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
        {"a trail through a cloud", [] { return cloudTrail (300, (float)W, (float)H); }},
        {"a short segment run back and forth (an orbit on a cycle of two)",
         []
         {
             std::vector<juce::Point<float>> points;
             // Each turn a little short of a half turn (every second visit a thousandth of a
             // pixel aside, within the same 64th): at an exact half turn the framework's round
             // join takes its arc either way round, as the maths library rounds.
             for (int i = 0; i < 21; ++i)
             {
                 const float aside = i % 4 < 2 ? 0.0f : 0.001f;
                 points.push_back (i % 2 == 0 ? juce::Point<float> (90.3f, 70.2f + aside)
                                              : juce::Point<float> (108.6f, 78.9f + aside));
             }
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
        {"a gentle wave of short steps (a slow orbit's trail)",
         []
         {
             std::vector<juce::Point<float>> points;
             for (int i = 0; i < 60; ++i)
                 points.push_back ({10.0f + 3.0f * (float)i, 75.0f + 20.0f * std::sin (0.09f * (float)i)});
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
                const auto reference = qs::test::frameworkStroke (W, H, path, width, opacity);
                const auto drawn = rasterTrail (path, width, opacity);
                const auto d = qs::test::compareInk (reference, drawn, juce::Colours::transparentBlack);
                EXPECT_GT (d.inkA, 0.0);
                expectLikeTheFramework (d, opacity);
            }
}

// Points millions of pixels away (a diverging orbit) lose the framework's outline its precision;
// the raster draws what the same lines cut a little way past the picture draw there. Lines that
// pass far off it (however long), far-off lines apart from one another and steps far too short
// to have a direction add nothing of their own.
TEST (ArtTrailRaster, LinesRunningFarOffThePictureDrawTheirPartWithin)
{
    const std::vector<std::vector<juce::Point<float>>> lines = {
        {{100.0f, 75.0f}, {3.0e6f, 1.1e6f}, {-2.0e7f, 90.0f}, {60.0f, 40.0f}, {95.0f, -4.0e8f}},
        {{0.0f, -3000.0f}, {1.0e10f, 9000.0f}},
        {{-5000.0f, 40.0f}, {-4000.0f, 1.0e10f}},
        {{30.0f, 120.0f}, {80.0f, 100.0f}, {-4.0e19f, -1.0e19f}},
        {{150.0f, 20.0f}, {3.0e7f, 2.0e7f}},
        {{150.0f, 20.0f}, {2.0e7f, 3.0e7f}},
        {{40.0f, 60.0f}, {3.0e-23f, 1.0e-23f}, {0.0f, 0.0f}, {70.0f, 10.0f}},
    };
    juce::Path far, cut;
    for (const auto& points : lines)
    {
        far.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
        {
            far.lineTo (points[i]);
            // The part within a box a thousand pixels round the picture.
            const double x0 = points[i - 1].x, y0 = points[i - 1].y, dx = points[i].x - x0,
                         dy = points[i].y - y0;
            if (std::hypot (dx, dy) < 1.0e-3)
                continue;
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
    }
    for (const float width : {0.5f, 2.0f, 4.0f})
    {
        SCOPED_TRACE (width);
        const auto d = qs::test::compareInk (qs::test::frameworkStroke (W, H, cut, width, 1.0f),
                                             rasterTrail (far, width, 1.0f), juce::Colours::transparentBlack);
        EXPECT_GT (d.inkA, 0.0);
        expectLikeTheFramework (d, 1.0f);
    }
}

// Pictures whose edges cut the raster's bands and chunks, lines leaving every edge, points that
// are not finite (the runs between them drawn as lines of their own), nothing to draw, and the
// widest and thinnest strokes the raster takes.
TEST (ArtTrailRaster, EdgesOfPicturesAndPathsDrawAsTheFrameworkDoes)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(),
                    inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int w, h;
        float width;
        std::vector<std::vector<juce::Point<float>>> lines, expected; // expected: lines when empty
    };
    const auto cloud = [] (int n, float w, float h)
    {
        std::vector<juce::Point<float>> points;
        for (juce::PathFlatteningIterator it (cloudTrail (n, w, h)); it.next();)
            points.push_back ({it.x1, it.y1});
        return points;
    };
    const std::vector<Case> cases = {
        {"a picture not a multiple of eight wide", 203, 150, 1.0f, {cloud (200, 203.0f, 150.0f)}, {}},
        {"a picture shorter than one band",
         200,
         11,
         1.0f,
         {{{-10.0f, 3.2f}, {210.0f, 8.7f}, {-10.0f, 5.1f}}, {{30.0f, -5.0f}, {60.0f, 16.0f}, {90.0f, -5.0f}}},
         {}},
        {"a small picture with lines leaving every edge",
         37,
         23,
         2.0f,
         {{{-8.0f, 4.0f}, {45.0f, 19.0f}},
          {{12.0f, -6.0f}, {25.0f, 30.0f}},
          {{40.0f, 2.0f}, {-3.0f, 14.0f}},
          {{18.5f, 11.5f}, {14.0f, 28.0f}, {30.0f, -9.0f}}},
         {}},
        {"points not finite",
         W,
         H,
         2.0f,
         {{{20.0f, 20.0f},
           {180.0f, 40.0f},
           {nan, 60.0f},
           {30.0f, 130.0f},
           {170.0f, 110.0f},
           {inf, 3.0f},
           {-inf, nan},
           {100.0f, 10.0f},
           {110.0f, 140.0f},
           {60.0f, 75.0f}}},
         {{{20.0f, 20.0f}, {180.0f, 40.0f}},
          {{30.0f, 130.0f}, {170.0f, 110.0f}},
          {{100.0f, 10.0f}, {110.0f, 140.0f}, {60.0f, 75.0f}}}},
        {"an empty path", W, H, 2.0f, {}, {}},
        {"a lone point", W, H, 2.0f, {{{100.0f, 75.0f}, {100.0f, 75.0f}}}, {}},
        {"the widest stroke the raster takes", W, H, 4.5f, {cloud (120, (float)W, (float)H)}, {}},
        {"a hairline", W, H, 0.4f, {cloud (300, (float)W, (float)H)}, {}},
    };
    const auto make = [] (const std::vector<std::vector<juce::Point<float>>>& lines)
    {
        juce::Path p;
        for (const auto& points : lines)
        {
            p.startNewSubPath (points.front());
            for (size_t i = 1; i < points.size(); ++i)
                p.lineTo (points[i]);
        }
        return p;
    };
    for (const auto& c : cases)
        for (const float opacity : {1.0f, 0.15f})
        {
            SCOPED_TRACE (juce::String (c.name) + ", opacity " + juce::String (opacity));
            const auto reference = qs::test::frameworkStroke (
                c.w, c.h, make (c.expected.empty() ? c.lines : c.expected), c.width, opacity);
            const auto drawn = rasterTrail (make (c.lines), c.width, opacity, c.w, c.h);
            const auto d = qs::test::compareInk (reference, drawn, juce::Colours::transparentBlack);
            if (d.inkA == 0.0)
                EXPECT_EQ (d.inked, 0);
            else
                expectLikeTheFramework (d, opacity);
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
            const auto size = [&]
            {
                return juce::Image (target.format, juce::roundToInt (W * scale), juce::roundToInt (H * scale),
                                    true, juce::SoftwareImageType());
            };
            const auto draw = [&] (bool frameworkStrokes)
            {
                auto picture = size();
                juce::Graphics g (picture);
                if (!target.background.isTransparent())
                    g.fillAll (target.background);
                g.addTransform (juce::AffineTransform::scale (scale));
                ArtFramePainter painter;
                painter.frameworkStrokes = frameworkStrokes;
                painter.paint (g, picture, juce::AffineTransform::scale (scale), frame, target.art, nullptr);
                return picture;
            };
            const auto painted = draw (false);
            const auto d = qs::test::compareInk (draw (true), painted, target.background);
            EXPECT_GT (d.inked, 500);
            EXPECT_GT (d.inkRatio(), 0.99);
            EXPECT_LT (d.inkRatio(), 1.025);
            EXPECT_LT (d.meanOnInk, 2.0);
            EXPECT_LE (d.worst, 96);
            EXPECT_LT (d.overSixteen, d.inked / 60);
            // The painter's picture is the raster's own.
            auto direct = size();
            if (!target.background.isTransparent())
                juce::Graphics (direct).fillAll (target.background);
            strokeArtTrail (direct, frame.layers.back().path, juce::AffineTransform::scale (scale),
                            0.5f * scale, target.art.withAlpha (0.6f));
            EXPECT_EQ (qs::test::countDifferingPixels (painted, direct), 0);
        }
}
