// The fill raster against the framework's own path fill, shape by shape, over a picture.
#include "gui/art/ArtFillRaster.h"
#include "gui/art/ArtVectorForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace qs::gui;

namespace
{
constexpr int pictureWidth = 150, pictureHeight = 70;
const juce::Colour backdrop (0xFF1B1E23), ink (0xFFE6A040);

// A picture of the backdrop with a few pixels of every shade, so that blends over any value show.
juce::Image backdropPicture (juce::Image::PixelFormat format)
{
    juce::Image picture (format, pictureWidth, pictureHeight, false, juce::SoftwareImageType());
    picture.clear (picture.getBounds(), backdrop);
    for (int x = 0; x < pictureWidth; ++x)
        picture.setPixelAt (x, pictureHeight / 2, juce::Colour::greyLevel ((float)x / (float)pictureWidth));
    return picture;
}

juce::Image frameworkFill (juce::Image::PixelFormat format, const std::vector<juce::Path>& layers,
                           const std::vector<float>& alphas, const juce::AffineTransform& transform)
{
    auto picture = backdropPicture (format);
    juce::Graphics g (picture);
    for (size_t i = 0; i < layers.size(); ++i)
    {
        g.setColour (ink.withAlpha (alphas[i]));
        g.fillPath (layers[i], transform);
    }
    return picture;
}

juce::Image rasterFill (juce::Image::PixelFormat format, const std::vector<juce::Path>& layers,
                        const std::vector<float>& alphas, const juce::AffineTransform& transform,
                        bool vectorised = true)
{
    auto picture = backdropPicture (format);
    ArtFillRaster raster;
    raster.vectorised = vectorised;
    raster.setSize (pictureWidth, pictureHeight);
    for (size_t i = 0; i < layers.size(); ++i)
    {
        raster.addFill (layers[i], transform);
        raster.queueBlend (ink.withAlpha (alphas[i]));
    }
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    raster.blendQueued (pixels);
    return picture;
}

struct Difference
{
    int worst = 0, differing = 0, inked = 0, overEighteen = 0;
    double mean = 0; // over the pixels either inked
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const auto reference = backdropPicture (a.getFormat());
    double sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y), r = reference.getPixelAt (x, y);
            if (p == r && q == r)
                continue;
            ++d.inked;
            const int diff =
                std::max ({std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                           std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha())});
            d.worst = std::max (d.worst, diff);
            d.differing += diff != 0 ? 1 : 0;
            d.overEighteen += diff > 18 ? 1 : 0;
            sum += diff;
        }
    d.mean = d.inked > 0 ? sum / d.inked : 0.0;
    return d;
}

juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (const auto& point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    p.closeSubPath();
    return p;
}

juce::Path star (float cx, float cy, float r, int points, int step)
{
    juce::Path p;
    for (int i = 0; i < points; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * (float)(i * step) / (float)points;
        const juce::Point<float> at (cx + r * std::sin (angle), cy - r * std::cos (angle));
        if (i == 0)
            p.startNewSubPath (at);
        else
            p.lineTo (at);
    }
    p.closeSubPath();
    return p;
}

juce::Path dots()
{
    // Many small dots in one path, some overlapping: the halftone's layers.
    juce::Path p;
    for (int i = 0; i < 60; ++i)
    {
        const float r = 0.4f + 0.11f * (float)(i % 40);
        p.addEllipse (5.0f + 2.37f * (float)i - r, 10.0f + 7.0f * std::sin (0.7f * (float)i) - r, 2 * r,
                      2 * r);
    }
    return p;
}

struct Shape
{
    const char* name;
    std::function<std::vector<juce::Path>()> make;
    std::vector<float> alphas;
    juce::AffineTransform transform;
    // Its edges cross inside pixels: there the raster sums the windings over the whole pixel, the
    // framework along each pixel row only, before each takes the rule.
    bool crossing = false;
    bool inks = true;
    // What the framework fills instead, when it cannot take the shape itself (its fixed point
    // overflows some way past the picture): the same within the picture.
    std::function<std::vector<juce::Path>()> frameworkMake = nullptr;
    int worst = 18;
};

// The point on the line through a and b at height y.
juce::Point<float> atHeight (juce::Point<double> a, juce::Point<double> b, double y)
{
    return {(float)(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y)), (float)y};
}

std::vector<Shape> shapes()
{
    const auto one = [] (juce::Path p) { return [p] { return std::vector<juce::Path>{p}; }; };
    juce::Path upright, circle, rounded, ring, overlapping, evenOddStar, thinBar, speck, beyond, farOff, wide;
    upright.addRectangle (31.5f, 3.25f, 64.0f, 50.0f); // each side on the last column of a tile
    circle.addEllipse (20.3f, 8.7f, 41.0f, 41.0f);
    rounded.addRoundedRectangle (3.5f, 4.25f, 120.0f, 30.0f, 9.0f);
    // A ring: the inner circle wound the other way leaves a hole.
    ring.addEllipse (30.0f, 5.0f, 60.0f, 60.0f);
    ring.addEllipse (45.0f, 20.0f, 30.0f, 30.0f);
    ring.setUsingNonZeroWinding (false);
    overlapping.addEllipse (10.0f, 10.0f, 40.0f, 40.0f);
    overlapping.addEllipse (30.5f, 15.5f, 40.0f, 40.0f);
    evenOddStar = star (75.0f, 36.0f, 30.0f, 5, 2);
    evenOddStar.setUsingNonZeroWinding (false);
    thinBar.addRectangle (10.2f, 3.0f, 0.3f, 60.0f);
    thinBar.addRectangle (20.0f, 30.6f, 110.0f, 0.25f);
    speck.addEllipse (40.3f, 40.6f, 0.7f, 0.7f);
    speck.addEllipse (60.9f, 12.2f, 0.3f, 1.4f);
    beyond.addEllipse (-20.0f, -15.0f, 60.0f, 50.0f);
    beyond.addEllipse (120.0f, 40.0f, 70.0f, 60.0f);
    farOff.addRectangle (-1.0e6f, 20.0f, 2.0e6f, 10.5f); // past both sides by far
    farOff.addEllipse (300.0f, 300.0f, 20.0f, 20.0f);    // wholly outside
    wide.addRectangle (0.0f, 0.0f, 150.0f, 70.0f);
    return {
        {"a box whose sides straddle tiles", one (upright), {1.0f}, {}},
        {"convex, a circle", one (circle), {1.0f}, {}},
        {"convex, a turned square", one (polygon ({{75, 5}, {105, 35}, {75, 65}, {45, 35}})), {0.7f}, {}},
        {"convex with curved corners, in two tiles' rows", one (rounded), {0.5f}, {}},
        {"concave, an arrow", one (polygon ({{10, 10}, {140, 35}, {10, 60}, {50, 35}})), {1.0f}, {}},
        {"concave, a ring by even-odd", one (ring), {0.9f}, {}},
        {"self-crossing, a star by non-zero winding",
         one (star (75.0f, 36.0f, 30.0f, 5, 2)),
         {1.0f},
         {},
         true},
        {"self-crossing, a star by even-odd", one (evenOddStar), {1.0f}, {}, true},
        {"overlapping parts of one path: their union", one (overlapping), {0.6f}, {}, true},
        {"many small dots", one (dots()), {0.8f}, {}, true},
        {"sub-pixel thin bars", one (thinBar), {1.0f}, {}},
        {"sub-pixel specks", one (speck), {1.0f}, {}},
        {"off the picture's edges", one (beyond), {1.0f}, {}},
        {"far off and wholly outside", one (farOff), {1.0f}, {}},
        // Edges from past the left edge and below the picture: the piece cut off at the left edge
        // lies wholly below.
        {"an edge from far below, past the left edge",
         one (polygon ({{-10.0f, 1.0e7f}, {50.0f, 10.0f}, {120.0f, 40.0f}})),
         {1.0f},
         {},
         false,
         true,
         one (polygon ({atHeight ({-10.0, 1.0e7}, {50.0, 10.0}, 1000.0),
                        {50.0f, 10.0f},
                        {120.0f, 40.0f},
                        atHeight ({-10.0, 1.0e7}, {120.0, 40.0}, 1000.0)}))},
        // A slope near one, where the framework's steps misplace the edge a little more.
        {"an edge from below, past the left edge",
         one (polygon ({{-100.0f, 200.0f}, {50.0f, 10.0f}, {140.0f, 50.0f}})),
         {1.0f},
         {},
         false,
         true,
         {},
         20},
        {"an edge cut off at the left edge just below the picture",
         one (polygon ({{-10.0f, 71.9f}, {10.0f, 69.1f}, {140.0f, 5.0f}})),
         {1.0f},
         {}},
        {"an empty path", one (juce::Path()), {1.0f}, {}, false, false},
        {"the whole picture", one (wide), {0.3f}, {}},
        {"turned and scaled",
         one (polygon ({{10, 10}, {60, 12}, {40, 40}})),
         {1.0f},
         juce::AffineTransform::rotation (0.3f).scaled (1.7f).translated (13.3f, -4.1f)},
        {"layers over one another at their opacities",
         [circle, rounded] {
             return std::vector<juce::Path>{circle, rounded, dots()};
         },
         {0.4f, 0.55f, 0.9f},
         {},
         true},
    };
}
} // namespace

// Each shape filled by the raster and by the framework over the same picture (opaque RGB and
// the window's ARGB). The raster takes each pixel's exact area; the framework takes each edge as
// upright over steps of a pixel row (for a slope of one, two steps a row), which misplaces up to a
// sixteenth of a pixel: edge pixels within 18 levels of the framework's, on average within 1.5,
// and where edges cross inside a pixel at most one pixel in fifty further off.
TEST (ArtFillRaster, FillsAsTheFrameworkFills)
{
    for (const auto& shape : shapes())
        for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
        {
            SCOPED_TRACE (juce::String (shape.name) + (format == juce::Image::RGB ? " in RGB" : " in ARGB"));
            const auto layers = shape.make();
            const auto reference = frameworkFill (
                format, shape.frameworkMake ? shape.frameworkMake() : layers, shape.alphas, shape.transform);
            const auto drawn = rasterFill (format, layers, shape.alphas, shape.transform);
            const auto d = compare (reference, drawn);
            if (shape.inks)
                EXPECT_GT (d.inked, 0);
            else
                EXPECT_EQ (d.inked, 0);
            EXPECT_LT (d.mean, 1.5);
            if (shape.crossing)
                EXPECT_LE (d.overEighteen, d.inked / 50);
            else
                EXPECT_LE (d.worst, shape.worst);
            if (artVectorFormRuns())
            {
                const auto plain = rasterFill (format, layers, shape.alphas, shape.transform, false);
                EXPECT_EQ (compare (drawn, plain).differing, 0) << "the plain form";
            }
        }
}

// The tiles a fill inks are marked: every pixel it changes lies in a marked part of a tile.
TEST (ArtFillRaster, MarksEveryTileItInks)
{
    for (const auto& shape : shapes())
    {
        SCOPED_TRACE (shape.name);
        const auto layers = shape.make();
        auto picture = backdropPicture (juce::Image::ARGB);
        const auto before = picture.createCopy();
        ArtFillRaster raster;
        raster.setSize (pictureWidth, pictureHeight);
        raster.clearInkedTiles();
        for (size_t i = 0; i < layers.size(); ++i)
        {
            raster.addFill (layers[i], shape.transform);
            raster.queueBlend (ink.withAlpha (shape.alphas[i]));
        }
        {
            juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
            raster.blendQueued (pixels);
        }
        const auto& inked = raster.getInkedTiles();
        constexpr int tileWidth = ArtStrokeRaster::inkTileWidth, tileHeight = ArtStrokeRaster::inkTileHeight;
        // Each word holds a bit per row of the tile and quarter of its width.
        constexpr int quarter = tileWidth / 4;
        const int columns = (pictureWidth + tileWidth - 1) / tileWidth;
        int outside = 0;
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
            {
                const auto words = inked[(size_t)((y / tileHeight) * columns + x / tileWidth)];
                const bool marked = ((words >> (4 * (y % tileHeight) + (x % tileWidth) / quarter)) & 1u) != 0;
                if (!marked && picture.getPixelAt (x, y) != before.getPixelAt (x, y))
                    ++outside;
            }
        EXPECT_EQ (outside, 0);
    }
}

// A sub-path with a point that is not finite, before or after the transform, is left out whole
// and the rest drawn: its outline is not left open (which would fill its rows out to the right).
TEST (ArtFillRaster, LeavesOutAPartWithAPointNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    juce::Path box;
    box.addRectangle (100.0f, 20.0f, 30.0f, 30.0f);
    const auto withBox = [&box] (juce::Path part)
    {
        part.addPath (box);
        return part;
    };
    juce::Path curve;
    curve.startNewSubPath (10.0f, 10.0f);
    curve.quadraticTo (nan, 30.0f, 40.0f, 50.0f);
    curve.closeSubPath();
    const struct
    {
        const char* name;
        juce::Path path;
        juce::AffineTransform transform;
    } cases[] = {
        {"a NaN corner", withBox (polygon ({{10, 10}, {nan, 40}, {60, 60}})), {}},
        {"a NaN start", withBox (polygon ({{nan, 10}, {20, 40}, {60, 60}})), {}},
        {"an infinite corner", withBox (polygon ({{10, 10}, {50, -inf}, {60, 60}})), {}},
        {"a curve's NaN control point", withBox (curve), {}},
        {"a corner the transform takes past the largest float",
         withBox (polygon ({{10, 10}, {3.0e38f, 40}, {60, 60}})),
         juce::AffineTransform::scale (2.0f).translated (-120.0f, -20.0f)},
    };
    for (const auto& c : cases)
        for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
        {
            SCOPED_TRACE (c.name);
            const auto drawn = rasterFill (format, {c.path}, {1.0f}, c.transform);
            const auto boxOnly = rasterFill (format, {box}, {1.0f}, c.transform);
            EXPECT_EQ (compare (drawn, boxOnly).differing, 0);
        }
}
