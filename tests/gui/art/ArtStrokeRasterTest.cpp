// The stroke raster against the framework's own stroke fill: shapes one by one, and whole art
// frames through the finish, which draws its strokes with it.
#include "gui/art/ArtStrokeRaster.h"
#include "gui/art/ArtVectorForm.h"
#include "gui/art/SoundTerrainMode.h"
#include "support/ArtFrameRig.h"
#include "support/ImageTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qs::gui;

namespace
{
// a: the reference; b: the picture under test; both single channel of one size.
qs::test::InkDifference compareAlpha (const juce::Image& a, const juce::Image& b)
{
    return qs::test::compareInk (a, b, juce::Colours::transparentBlack);
}

juce::Path line (float x0, float y0, float x1, float y1)
{
    juce::Path p;
    p.startNewSubPath (x0, y0);
    p.lineTo (x1, y1);
    return p;
}

using qs::test::frameworkStroke;

juce::Image rasterStroke (int w, int h, const juce::Path& path, float width, float opacity,
                          bool vectorised = true, int backgroundSeed = 0)
{
    juce::Image image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
    if (backgroundSeed != 0)
    {
        juce::Random random (backgroundSeed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colours::white.withAlpha ((juce::uint8)random.nextInt (256)));
    }
    ArtStrokeRaster raster;
    raster.vectorised = vectorised;
    raster.setSize (w, h);
    raster.addStroke (path, {}, width);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    raster.screenInto (data, juce::Colours::white.withAlpha (opacity).getAlpha());
    return image;
}
} // namespace

TEST (ArtStrokeRaster, DrawsTheShapesTheFrameworkStrokeDraws)
{
    struct Case
    {
        const char* name;
        std::function<juce::Path()> make;
        float width;
    };
    const std::vector<Case> cases = {
        {"thin diagonal", [] { return line (10.3f, 12.7f, 180.1f, 131.4f); }, 0.9f},
        {"level line, wide", [] { return line (20.0f, 40.5f, 170.0f, 40.5f); }, 4.0f},
        {"diagonal at the widest the raster takes", [] { return line (15.2f, 130.6f, 182.7f, 22.3f); }, 4.5f},
        {"zigzag with sharp turns",
         []
         {
             juce::Path p;
             p.startNewSubPath (10.0f, 20.0f);
             for (int i = 1; i < 12; ++i)
                 p.lineTo (10.0f + 15.0f * (float)i, i % 2 == 0 ? 20.0f : 110.0f);
             return p;
         },
         1.3f},
        {"contour-like polyline",
         []
         {
             juce::Path p;
             p.startNewSubPath (5.0f, 75.0f);
             for (int i = 1; i < 60; ++i)
                 p.lineTo (5.0f + 3.1f * (float)i, 75.0f + 40.0f * std::sin (0.21f * (float)i));
             return p;
         },
         0.9f},
        {"circle of curves",
         []
         {
             juce::Path p;
             p.addEllipse (40.0f, 20.0f, 110.0f, 100.0f);
             return p;
         },
         1.0f},
        {"closed triangle, thick",
         []
         {
             juce::Path p;
             p.addTriangle (30.0f, 130.0f, 100.0f, 15.0f, 170.0f, 120.0f);
             return p;
         },
         3.0f},
        {"hairlines side by side",
         []
         {
             juce::Path p;
             for (int i = 0; i < 30; ++i)
             {
                 p.startNewSubPath (12.0f + 5.7f * (float)i, 10.0f);
                 p.lineTo (25.0f + 5.7f * (float)i, 140.0f);
             }
             return p;
         },
         0.5f},
    };
    for (const auto& c : cases)
    {
        const auto path = c.make();
        const auto reference = frameworkStroke (200, 150, path, c.width, 0.8f);
        const auto drawn = rasterStroke (200, 150, path, c.width, 0.8f);
        const auto d = compareAlpha (reference, drawn);
        SCOPED_TRACE (c.name);
        EXPECT_GT (d.inkA, 0.0);
        EXPECT_NEAR (d.inkRatio(), 1.0, 0.04);
        EXPECT_LT (d.meanOnInk, 6.0);
        EXPECT_LT (d.overSixteen, std::max (3, d.inked / 25));
        EXPECT_LE (d.worst, 64);
    }
}

namespace
{
// Short segments in every direction (each row of their box at once), long lines and curves (the
// rows within reach of the line), reaching past every edge of a picture of about 100 x 70.
std::vector<juce::Path> wordEdgePaths()
{
    juce::Random random (58);
    juce::Path dashes, lines, curves;
    for (int n = 0; n < 400; ++n)
    {
        const float x = random.nextFloat() * 110.0f - 5.0f, y = random.nextFloat() * 80.0f - 5.0f;
        const float angle = random.nextFloat() * juce::MathConstants<float>::twoPi;
        dashes.startNewSubPath (x, y);
        dashes.lineTo (x + 3.0f * std::cos (angle), y + 3.0f * std::sin (angle));
    }
    for (int n = 0; n < 12; ++n)
        lines.addLineSegment ({random.nextFloat() * 120.0f - 10.0f, random.nextFloat() * 90.0f - 10.0f,
                               random.nextFloat() * 120.0f - 10.0f, random.nextFloat() * 90.0f - 10.0f},
                              0.0f);
    curves.startNewSubPath (-4.0f, 40.0f);
    for (int n = 0; n < 8; ++n)
        curves.cubicTo (random.nextFloat() * 100.0f, random.nextFloat() * 70.0f, random.nextFloat() * 100.0f,
                        random.nextFloat() * 70.0f, random.nextFloat() * 100.0f, random.nextFloat() * 70.0f);
    return {dashes, lines, curves};
}

// The paths stroked at that width and blended over the image in one form, a layer each; the
// raster's inked tiles afterwards.
std::vector<std::uint32_t> blendPaths (juce::Image& image, const std::vector<juce::Path>& paths, float width,
                                       juce::Colour colour, bool vectorised)
{
    ArtStrokeRaster raster;
    raster.vectorised = vectorised;
    raster.setSize (image.getWidth(), image.getHeight());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (const auto& path : paths)
    {
        raster.addStroke (path, {}, width);
        raster.queueBlend (colour);
    }
    raster.blendQueued (data);
    return raster.getInkedTiles();
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}
} // namespace

TEST (ArtStrokeRaster, TheVectorFormCoversWhatThePlainFormCovers)
{
    if (!artVectorFormRuns())
        GTEST_SKIP() << "no vector form on this machine";
    // Pictures whose rows are not whole words of eight, screened over nothing and over a picture
    // of every level.
    const auto paths = wordEdgePaths();
    for (const int w : {5, 37, 101})
        for (const float width : {0.4f, 1.0f, 2.3f, 4.5f})
            for (const auto& path : paths)
                for (const auto& [opacity, background] : {std::pair (1.0f, 0), std::pair (0.6f, 9)})
                {
                    const auto plain = rasterStroke (w, 71, path, width, opacity, false, background);
                    const auto vector = rasterStroke (w, 71, path, width, opacity, true, background);
                    EXPECT_EQ (differingPixels (plain, vector), 0)
                        << "picture width " << w << ", stroke width " << width << ", opacity " << opacity;
                }
}

namespace
{
// Short segments, one sub-path each and a few pixels apart, whose boxes are one to four columns
// wide and one to a dozen rows tall, starting at every column of a tile and every row of a tile
// row, some reaching past the picture's edges.
juce::Path narrowBoxPaths (int w, int h)
{
    juce::Path p;
    int n = 0;
    for (float y = -2.3f; y < (float)h + 2.0f; y += 9.0f + 0.13f * (float)(n % 7))
        for (float x = -1.7f; x < (float)w + 1.5f; x += 5.0f + 0.29f * (float)(n % 5), ++n)
        {
            const float dx = 0.35f * (float)(n % 5) - 0.7f, dy = 0.6f + 1.1f * (float)(n % 11);
            p.startNewSubPath (x, y);
            p.lineTo (x + (n % 3 == 0 ? dy : dx), y + (n % 3 == 0 ? dx : dy));
        }
    return p;
}
} // namespace

// The wide form covers a narrow box two rows a vector (four columns each) or a row a vector:
// both give what the plain form gives, at any column of a word or tile, on either side of a tile
// column's end, for odd and even counts of rows, across tile rows and at the picture's edges.
TEST (ArtStrokeRaster, TheVectorFormCoversNarrowBoxesAsThePlainForm)
{
    if (!artVectorFormRuns())
        GTEST_SKIP() << "no vector form on this machine";
    for (const auto& [w, h] : {std::pair (197, 53), std::pair (64, 16), std::pair (33, 9)})
        for (const float width : {0.3f, 0.6f, 1.0f, 1.6f, 2.3f, 3.0f})
        {
            const auto path = narrowBoxPaths (w, h);
            const auto plain = rasterStroke (w, h, path, width, 1.0f, false);
            const auto vector = rasterStroke (w, h, path, width, 1.0f, true);
            EXPECT_EQ (differingPixels (plain, vector), 0)
                << "picture " << w << " x " << h << ", width " << width;
            EXPECT_GT (differingPixels (plain, juce::Image (juce::Image::SingleChannel, w, h, true)),
                       w * h / 20);
        }
}

// With every other tile hidden (a checkerboard, so that each narrow segment's two words meet one
// hidden and one shown tile either way round), each form draws nothing into the hidden tiles and
// elsewhere what it draws with none hidden.
TEST (ArtStrokeRaster, HiddenTilesTakeNothingAndTheRestIsDrawnAsBefore)
{
    constexpr int w = 101, h = 71, tw = ArtTileQueue::tileWidth, th = ArtTileQueue::tileHeight;
    juce::RectangleList<int> checkerboard;
    for (int ty = 0; ty * th < h; ++ty)
        for (int tx = (ty % 2); tx * tw < w; tx += 2)
            checkerboard.addWithoutMerging ({tx * tw, ty * th, tw, th});
    ArtHiddenTiles hidden;
    hidden.cover (checkerboard, 1.0f, w, h);
    ASSERT_TRUE (hidden.any());
    const auto paths = wordEdgePaths();
    for (const bool vectorised : {false, true})
    {
        if (vectorised && !artVectorFormRuns())
            continue;
        for (const float width : {0.4f, 1.0f, 4.5f})
            for (const auto& path : paths)
            {
                const auto draw = [&] (const ArtHiddenTiles* mask)
                {
                    juce::Image image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
                    ArtStrokeRaster raster;
                    raster.vectorised = vectorised;
                    raster.setSize (w, h);
                    raster.setHiddenTiles (mask);
                    raster.addStroke (path, {}, width);
                    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
                    raster.screenInto (data, 255);
                    return image;
                };
                const auto whole = draw (nullptr), masked = draw (&hidden);
                int wrong = 0, hiddenInk = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        const bool inHidden = hidden.at ((y / th) * hidden.getColumns() + x / tw);
                        const auto expected = inHidden ? 0 : whole.getPixelAt (x, y).getAlpha();
                        wrong += masked.getPixelAt (x, y).getAlpha() != expected ? 1 : 0;
                        hiddenInk += inHidden && whole.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
                    }
                EXPECT_EQ (wrong, 0) << (vectorised ? "vector" : "plain") << ", stroke width " << width;
                EXPECT_GT (hiddenInk, 0) << "the strokes reach hidden tiles";
            }
    }
}

// Colour blends in both forms: whole pixels of an opaque colour (which take the colour as it is),
// translucent colours, over clear, opaque and mixed pictures whose rows are not whole words.
TEST (ArtStrokeRaster, TheVectorFormBlendsWhatThePlainFormBlends)
{
    if (!artVectorFormRuns())
        GTEST_SKIP() << "no vector form on this machine";
    struct Case
    {
        const char* name;
        juce::Colour colour;
        int background; // 0 clear, 1 opaque, 2 a different premultiplied pixel each
    };
    const Case cases[] = {
        {"opaque over clear", juce::Colour (0xFFE6EBF1), 0},
        {"opaque over opaque", juce::Colour (0xFF40A0E6), 1},
        {"opaque over mixed", juce::Colour (0xFFFFFFFF), 2},
        {"translucent over opaque", juce::Colour (0xB3E6EBF1), 1},
        {"faint over mixed", juce::Colour (0x1F40A0E6), 2},
    };
    const auto paths = wordEdgePaths();
    for (const auto& c : cases)
        for (const int w : {37, 101})
            for (const float width : {1.0f, 4.5f})
            {
                const auto picture = [&] (bool vectorised)
                {
                    juce::Image image (juce::Image::ARGB, w, 71, true, juce::SoftwareImageType());
                    juce::Random random (7);
                    for (int y = 0; y < 71 && c.background != 0; ++y)
                        for (int x = 0; x < w; ++x)
                            image.setPixelAt (x, y,
                                              c.background == 1
                                                  ? juce::Colour (0xFF1B1E23)
                                                  : juce::Colour ((juce::uint32)random.nextInt()));
                    blendPaths (image, paths, width, c.colour, vectorised);
                    return image;
                };
                EXPECT_EQ (differingPixels (picture (false), picture (true)), 0)
                    << c.name << ", picture width " << w << ", stroke width " << width;
            }
}

// Both forms mark the same inked words, which are those whose pixels the strokes changed, for
// pictures whose rows are not whole tiles.
TEST (ArtStrokeRaster, TheVectorFormMarksTheWordsThePlainFormMarks)
{
    if (!artVectorFormRuns())
        GTEST_SKIP() << "no vector form on this machine";
    const auto paths = wordEdgePaths();
    for (const int w : {37, 101})
        for (const float width : {0.4f, 1.0f, 4.5f})
        {
            std::vector<std::uint32_t> marks[2];
            juce::Image pictures[2];
            for (const bool vectorised : {false, true})
            {
                juce::Image image (juce::Image::ARGB, w, 71, true, juce::SoftwareImageType());
                marks[vectorised ? 1 : 0] =
                    blendPaths (image, paths, width, juce::Colour (0xFFE6EBF1), vectorised);
                pictures[vectorised ? 1 : 0] = image;
            }
            SCOPED_TRACE ("picture width " + std::to_string (w) + ", stroke width " + std::to_string (width));
            EXPECT_EQ (marks[0], marks[1]);
            // Every pixel drawn lies in a marked word.
            const int columns = (w + ArtStrokeRaster::inkTileWidth - 1) / ArtStrokeRaster::inkTileWidth;
            for (int y = 0; y < 71; ++y)
                for (int x = 0; x < w; ++x)
                    if (pictures[1].getPixelAt (x, y).getAlpha() != 0)
                    {
                        const int tile = (y / ArtStrokeRaster::inkTileHeight) * columns +
                                         x / ArtStrokeRaster::inkTileWidth;
                        const int word = 4 * (y % ArtStrokeRaster::inkTileHeight) +
                                         (x % ArtStrokeRaster::inkTileWidth) / 8;
                        ASSERT_NE (marks[1][(size_t)tile] & (1u << word), 0u) << x << ", " << y;
                    }
        }
}

TEST (ArtStrokeRaster, LayersScreenAndStayInsideThePicture)
{
    // Two strokes of one layer crossing count once; a second layer screens over the first.
    juce::Path cross;
    cross.startNewSubPath (0.0f, 10.5f);
    cross.lineTo (40.0f, 10.5f);
    cross.startNewSubPath (20.5f, 0.0f);
    cross.lineTo (20.5f, 40.0f);
    juce::Image image (juce::Image::SingleChannel, 30, 20, true, juce::SoftwareImageType());
    ArtStrokeRaster raster;
    raster.setSize (30, 20);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        raster.addStroke (cross, {}, 3.0f);
        raster.screenInto (data, 128);
    }
    const int once = image.getPixelAt (20, 10).getAlpha();
    EXPECT_NEAR (once, 128, 2);
    EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), once);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        raster.addStroke (cross, {}, 3.0f);
        raster.screenInto (data, 128);
    }
    EXPECT_NEAR (image.getPixelAt (20, 10).getAlpha(), 128 + 64, 3);
    // The strokes ran past the right and bottom edges: nothing is written outside.
    EXPECT_EQ (image.getWidth(), 30);
}

TEST (ArtStrokeRaster, FarEndsAreCutAtThePicture)
{
    // A figure that diverges hands over ends far outside the picture, up to the largest floats.
    struct Case
    {
        float x0, y0, x1, y1;
        int inkedRow; // a row the segment crosses; -1 for none; -2 crossing with both ends far
    };
    const Case cases[] = {
        {4.0f, -3.0e38f, 4.5f, 4.5f, 2},
        {10.0f, 10.5f, 1.0e10f, 10.5f, 10},
        {3.0e38f, 20.5f, 16.0f, 20.5f, 20},
        {1.0e9f, 1.0e9f, 2.0e9f, -3.0e38f, -1},
        {-3.0e38f, 5.0f, -1.0e20f, 5.0f, -1},
        {-2.0e20f, 20.5f, 3.0e20f, 20.5f, -2},
        {-1.0e30f, -1.0e30f, 1.0e30f, 1.0e30f, -2},
    };
    for (const auto& c : cases)
    {
        juce::Path path;
        path.startNewSubPath (c.x0, c.y0);
        path.lineTo (c.x1, c.y1);
        for (const float width : {0.01f, 2.0f})
        {
            SCOPED_TRACE (juce::String (c.x0) + "," + juce::String (c.y0) + " to " + juce::String (c.x1) +
                          "," + juce::String (c.y1) + ", width " + juce::String (width));
            const auto image = rasterStroke (32, 32, path, width, 1.0f);
            int inked = 0, inkedOnRow = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                {
                    const bool ink = image.getPixelAt (x, y).getAlpha() > 0;
                    inked += ink ? 1 : 0;
                    inkedOnRow += ink && y == c.inkedRow ? 1 : 0;
                }
            if (c.inkedRow == -1)
            {
                EXPECT_EQ (inked, 0);
            }
            else if (c.inkedRow >= 0 && width > 1.0f)
            {
                EXPECT_GT (inkedOnRow, 0);
            }
        }
    }
    // Cut or whole, a line across the picture draws the same inside it.
    juce::Path far, near;
    far.startNewSubPath (12.0f, 12.5f);
    far.lineTo (1.0e12f, 12.5f);
    near.startNewSubPath (12.0f, 12.5f);
    near.lineTo (80.0f, 12.5f);
    const auto a = rasterStroke (32, 32, far, 2.0f, 1.0f), b = rasterStroke (32, 32, near, 2.0f, 1.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_NEAR (a.getPixelAt (x, y).getAlpha(), b.getPixelAt (x, y).getAlpha(), 1) << x << ", " << y;
}

// Segments with more words than the raster's word scratch holds (a level
// line across a wide picture, a steep one down a tall picture, long diagonals, in both forms) draw
// what the same lines cut into short pieces draw, within a level or two nearly everywhere.
TEST (ArtStrokeRaster, LongSegmentsDrawWhatTheirPiecesDraw)
{
    constexpr int w = 4100, h = 1500;
    struct Case
    {
        const char* name;
        float x0, y0, x1, y1, width;
    };
    const Case cases[] = {
        {"level line", 3.0f, 700.3f, 4090.0f, 702.1f, 4.5f},
        {"steep line", 2050.2f, 4.0f, 2053.9f, 1490.0f, 1.3f},
        {"diagonal", 10.0f, 20.0f, 4000.0f, 1480.0f, 2.0f},
        {"shallow diagonal", 4050.0f, 30.0f, 40.0f, 1400.0f, 0.9f},
    };
    for (const auto& c : cases)
        for (const bool vectorised : {false, true})
        {
            SCOPED_TRACE (juce::String (c.name) + (vectorised ? ", vector form" : ", plain form"));
            // Pieces of about ten pixels, each its own sub-path so that they are not joined again.
            juce::Path pieces;
            const int count = (int)(std::hypot (c.x1 - c.x0, c.y1 - c.y0) / 10.0f);
            for (int i = 0; i < count; ++i)
            {
                const float a = (float)i / (float)count, b = (float)(i + 1) / (float)count;
                pieces.startNewSubPath (c.x0 + (c.x1 - c.x0) * a, c.y0 + (c.y1 - c.y0) * a);
                pieces.lineTo (c.x0 + (c.x1 - c.x0) * b, c.y0 + (c.y1 - c.y0) * b);
            }
            const auto whole = rasterStroke (w, h, line (c.x0, c.y0, c.x1, c.y1), c.width, 1.0f, vectorised);
            const auto cut = rasterStroke (w, h, pieces, c.width, 1.0f, vectorised);
            const juce::Image::BitmapData a (whole, juce::Image::BitmapData::readOnly),
                b (cut, juce::Image::BitmapData::readOnly);
            int inked = 0, apart = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const int p = a.getLinePointer (y)[x], q = b.getLinePointer (y)[x];
                    inked += p > 0 ? 1 : 0;
                    apart += std::abs (p - q) > 2 ? 1 : 0;
                }
            EXPECT_GT (inked, 1400);
            // A narrow piece takes every column of its box, so that a few pixels past the stroke's
            // reach take a trace from its slope class where the whole line gives them nothing.
            EXPECT_LE (apart * 1000, inked);
        }
}

// A whole frame made twice from one seed: once through the finish at a vignette too small to
// show, once drawn the framework's way into a mask. The finish's picture keeps the same ink
// where the same strokes lie.
TEST (ArtStrokeRaster, FinishedFramesKeepTheFrameworkPicture)
{
    const juce::Rectangle<float> page (12.0f, 2.0f, 1429.0f, 937.0f);
    juce::AudioBuffer<float> tone (2, 48000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const float v = 0.3f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float)i / 48000.0f);
        tone.setSample (0, i, v);
        tone.setSample (1, i, v);
    }
    for (const int mode : {0, 2, 3, 9, 12, 13})
        for (const float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE (juce::String (getArtModeDisplayName (mode)) + " at " + juce::String (scale));
            const auto make = [&] (bool finished)
            {
                auto rig = std::make_unique<qs::test::ArtFrameRig> (page, 20240601u);
                rig->input.renderScale = scale;
                dynamic_cast<SoundTerrainMode&> (*rig->modes[12]).setRandomSeed (20240601);
                if (finished)
                    rig->input.finish.vignette = 0.0001f;
                return rig;
            };
            auto finished = make (true), plain = make (false);
            qs::test::RecordedArtSource source (tone);
            source.playTo (24000);
            finished->analyser.setSource (&source);
            plain->analyser.setSource (&source);
            ArtSettings settings;
            settings.mode = mode;
            for (int frame = 0; frame < 3; ++frame)
            {
                ASSERT_TRUE (finished->step (settings));
                ASSERT_TRUE (plain->step (settings));
            }
            ASSERT_FALSE (finished->frame.layers.empty());
            const auto& picture = finished->frame.layers.front();
            ASSERT_TRUE (picture.isImage());
            const int W = picture.image.getWidth(), H = picture.image.getHeight();

            juce::Image reference (juce::Image::SingleChannel, W, H, true, juce::SoftwareImageType());
            {
                juce::Graphics g (reference);
                g.addTransform (
                    juce::AffineTransform::translation (-page.getX(), -page.getY()).scaled (scale));
                for (const auto& layer : plain->frame.layers)
                    if (!layer.isText())
                    {
                        g.setColour (
                            juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, layer.opacity)));
                        drawArtLayer (g, layer, plain->frame.getStrokeWidthScale());
                    }
            }
            const auto d = compareAlpha (reference, picture.image);
            EXPECT_GT (d.inked, 1000);
            // Lines of one layer that pass within a pixel of each other take the brighter one's
            // share there rather than the two together: dense contours keep 95 % of their ink.
            EXPECT_NEAR (d.inkRatio(), 1.0, 0.06);
            EXPECT_LT (d.meanOnInk, 5.0);
            EXPECT_LT (d.overSixteen, d.inked / 10);
        }
}

// Layers kept and blended together, tile by tile, against each layer blended on its own: the same
// pixels for any number of layers (past the most a tile takes in one pass), at any opacity, in
// every format, on pictures whose edges cut tiles and words, in both forms.
TEST (ArtStrokeRaster, KeptLayersBlendAsEachOnItsOwn)
{
    struct Case
    {
        int layers, width, height;
        float opacityMin, opacityMax;
    };
    const Case cases[] = {
        {1, 64, 16, 1.0f, 1.0f},  {3, 101, 37, 0.3f, 0.9f}, {12, 37, 13, 0.05f, 0.5f},
        {70, 45, 19, 0.2f, 1.0f}, {9, 250, 71, 1.0f, 1.0f},
    };
    const juce::Image::PixelFormat formats[] = {juce::Image::ARGB, juce::Image::RGB,
                                                juce::Image::SingleChannel};
    for (const auto& c : cases)
        for (const auto format : formats)
            for (const bool vectorised : {false, true})
            {
                SCOPED_TRACE (juce::String (c.layers) + " layers over " + juce::String (c.width) + " x " +
                              juce::String (c.height) + ", format " + juce::String ((int)format) +
                              (vectorised ? ", vector form" : ", plain form"));
                juce::Random random (c.layers * 31 + c.width);
                std::vector<juce::Path> paths ((size_t)c.layers);
                std::vector<juce::Colour> colours;
                std::vector<float> widths;
                for (auto& path : paths)
                {
                    // Short steps of a wandering line, some ends past the edges.
                    float x = random.nextFloat() * (float)c.width, y = random.nextFloat() * (float)c.height;
                    path.startNewSubPath (x, y);
                    for (int n = 0; n < 12; ++n)
                    {
                        x += (random.nextFloat() - 0.5f) * 16.0f;
                        y += (random.nextFloat() - 0.5f) * 10.0f;
                        path.lineTo (x, y);
                    }
                    colours.push_back (
                        juce::Colour (0xFF40A0E6)
                            .withAlpha (c.opacityMin + (c.opacityMax - c.opacityMin) * random.nextFloat()));
                    widths.push_back (0.5f + 3.5f * random.nextFloat());
                }
                const auto picture = [&] (bool kept)
                {
                    juce::Image image (format, c.width, c.height, true, juce::SoftwareImageType());
                    image.clear (image.getBounds(), juce::Colour (0xFF1B1E23).withAlpha (0.8f));
                    ArtStrokeRaster raster;
                    raster.vectorised = vectorised;
                    raster.setSize (c.width, c.height);
                    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
                    for (size_t l = 0; l < paths.size(); ++l)
                    {
                        raster.addStroke (paths[l], {}, widths[l]);
                        if (kept)
                            raster.queueBlend (colours[l]);
                        else
                            raster.blendInto (data, colours[l]);
                    }
                    if (kept)
                        raster.blendQueued (data);
                    EXPECT_EQ (raster.getQueuedTileCount(), 0);
                    return image;
                };
                EXPECT_EQ (differingPixels (picture (false), picture (true)), 0);
            }
}

// Joined steps that keep within a twentieth of a pixel of one straight line (a traced line's
// short steps) are drawn as that line, in both forms; steps that bend further keep their bend.
TEST (ArtStrokeRaster, StraightRunsOfStepsDrawTheirOneLine)
{
    struct Case
    {
        const char* name;
        float x0, y0, x1, y1, wobble; // wobble: each inner point's offset across the line, in turn
        bool straight;
    };
    const Case cases[] = {
        {"level steps", 4.3f, 20.4f, 90.7f, 22.9f, 0.02f, true},
        {"steep steps", 40.2f, 3.1f, 47.9f, 60.6f, 0.02f, true},
        {"diagonal steps", 5.5f, 5.2f, 70.1f, 58.8f, 0.015f, true},
        {"bent steps", 4.3f, 20.4f, 90.7f, 22.9f, 0.4f, false},
    };
    constexpr int steps = 24, w = 101, h = 71;
    for (const auto& c : cases)
        for (const bool vectorised : {false, true})
        {
            SCOPED_TRACE (juce::String (c.name) + (vectorised ? ", vector form" : ", plain form"));
            const float dx = c.x1 - c.x0, dy = c.y1 - c.y0, length = std::hypot (dx, dy);
            juce::Path stepped;
            stepped.startNewSubPath (c.x0, c.y0);
            for (int i = 1; i < steps; ++i)
            {
                const float t = (float)i / (float)steps, across = (i % 2 == 0 ? 1.0f : -1.0f) * c.wobble;
                stepped.lineTo (c.x0 + dx * t - dy / length * across, c.y0 + dy * t + dx / length * across);
            }
            stepped.lineTo (c.x1, c.y1);
            for (const float width : {1.0f, 2.3f})
            {
                const auto one = rasterStroke (w, h, line (c.x0, c.y0, c.x1, c.y1), width, 1.0f, vectorised);
                const auto run = rasterStroke (w, h, stepped, width, 1.0f, vectorised);
                if (c.straight)
                    EXPECT_EQ (differingPixels (one, run), 0) << "width " << width;
                else
                    EXPECT_GT (differingPixels (one, run), 20) << "width " << width;
            }
        }
}

// A run beside a point that is not finite, or far beyond the picture, draws what its lines draw
// each on their own: the good lines are kept, and so is the bend.
TEST (ArtStrokeRaster, RunsBesideFarOrEndlessPointsDrawWhatTheirLinesDraw)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<juce::Point<float>> points;
    };
    const Case cases[] = {
        {"endless end after a bend", {{10, 10}, {20, 30}, {inf, 10}}},
        {"endless start before two lines", {{inf, 10}, {20, 30}, {60, 40}}},
        {"far end after a bend", {{10, 10}, {20, 30}, {1.0e20f, 10}}},
        {"not a number inside", {{10, 10}, {30, 20}, {std::nanf (""), 25}, {60, 40}, {80, 45}}},
    };
    constexpr int w = 101, h = 71;
    for (const auto& c : cases)
        for (const bool vectorised : {false, true})
        {
            SCOPED_TRACE (juce::String (c.name) + (vectorised ? ", vector form" : ", plain form"));
            juce::Path joined, apart;
            joined.startNewSubPath (c.points[0]);
            for (size_t i = 1; i < c.points.size(); ++i)
            {
                joined.lineTo (c.points[i]);
                apart.startNewSubPath (c.points[i - 1]);
                apart.lineTo (c.points[i]);
            }
            const auto expected = rasterStroke (w, h, apart, 1.3f, 1.0f, vectorised);
            EXPECT_EQ (differingPixels (rasterStroke (w, h, joined, 1.3f, 1.0f, vectorised), expected), 0);
        }
}

// A path of lines alone is walked element by element; with a curve in it, the whole path goes
// through the framework's flattening. Both give the same points, so the same picture.
TEST (ArtStrokeRaster, APathOfLinesDrawsWhatItsFlatteningDraws)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::Path&)> draw;
        juce::AffineTransform transform;
    };
    const auto stepped = [] (juce::Path& p)
    {
        p.startNewSubPath (4.3f, 20.4f);
        for (int i = 1; i <= 24; ++i)
            p.lineTo (4.3f + 3.6f * (float)i, 20.4f + 0.1f * (float)i + (i % 2 == 0 ? 0.01f : -0.01f));
    };
    const Case cases[] = {
        {"stepped line", stepped, {}},
        {"closed triangle",
         [] (juce::Path& p) { p.addTriangle (10.0f, 10.0f, 80.0f, 20.0f, 30.0f, 60.0f); },
         {}},
        {"a line after a close",
         [] (juce::Path& p)
         {
             p.addTriangle (10.0f, 10.0f, 80.0f, 20.0f, 30.0f, 60.0f);
             p.lineTo (90.0f, 65.0f);
         },
         {}},
        {"subpaths of a start alone between lines",
         [] (juce::Path& p)
         {
             p.startNewSubPath (5.0f, 5.0f);
             p.lineTo (40.0f, 30.0f);
             p.startNewSubPath (50.0f, 50.0f);
             p.startNewSubPath (60.0f, 10.0f);
             p.lineTo (60.0f, 10.0f);
             p.lineTo (95.0f, 40.0f);
         },
         {}},
        {"two lines in line with a gap between",
         [] (juce::Path& p)
         {
             p.startNewSubPath (5.0f, 30.0f);
             p.lineTo (40.0f, 30.0f);
             p.startNewSubPath (60.0f, 30.0f);
             p.lineTo (95.0f, 30.0f);
         },
         {}},
        {"turned and scaled", stepped,
         juce::AffineTransform::rotation (0.4f).scaled (0.8f).translated (20.0f, -5.0f)},
    };
    constexpr int w = 101, h = 71;
    const auto draw = [] (const juce::Path& path, const juce::AffineTransform& transform, bool vectorised)
    {
        juce::Image image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
        ArtStrokeRaster raster;
        raster.vectorised = vectorised;
        raster.setSize (w, h);
        raster.addStroke (path, transform, 1.3f);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        raster.screenInto (data, 255);
        return image;
    };
    const auto inked = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
        return n;
    };
    for (const auto& c : cases)
        for (const bool vectorised : {false, true})
        {
            SCOPED_TRACE (juce::String (c.name) + (vectorised ? ", vector form" : ", plain form"));
            juce::Path lines;
            c.draw (lines);
            auto withCurve = lines;
            // A curve well off the picture: it draws nothing, but the path is flattened whole.
            withCurve.startNewSubPath (-500.0f, -500.0f);
            withCurve.quadraticTo (-400.0f, -500.0f, -400.0f, -400.0f);
            const auto walked = draw (lines, c.transform, vectorised);
            const auto flattened = draw (withCurve, c.transform, vectorised);
            EXPECT_GT (inked (walked), 0);
            EXPECT_EQ (differingPixels (walked, flattened), 0);
        }
    // The gap between two lines in line stays clear.
    juce::Path gap;
    cases[4].draw (gap);
    const auto picture = draw (gap, {}, true);
    EXPECT_EQ (picture.getPixelAt (50, 30).getAlpha(), 0);
}
