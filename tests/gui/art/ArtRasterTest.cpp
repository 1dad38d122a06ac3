/*
 * Checks that the optimised ways of rasterising dots and boxes give exactly the pixels of the
 * plain way. A set of shapes per frame goes through one raster, which is reset, filled and flushed
 * in that order, and each flushed picture is copied out so that runs with different switches can
 * be compared. Because the raster lives across frames, leftovers from an earlier picture show up
 * as differences. The first test compares every switch combination with the plain run; the second
 * looks directly for stray ink, which a comparison alone would miss if both runs left it.
 */
#include "gui/art/ArtRaster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace qs::gui;

namespace
{
// One shape to draw. The opacity is passed on as it stands, so a set may hold values below 0 or
// above 1.
struct Dot
{
    float x, y, radius, opacity;
    // Last and defaulted, so that a list of four values makes a dot and a fifth, true, makes a
    // box.
    bool box = false;
};

using DotSet = std::vector<Dot>;

// A flushed picture's place and bytes, or none.
struct Flushed
{
    // Stays false when the flush adds no layer; the place and size are then 0 and there are no
    // pixels.
    bool drawn = false;
    float x = 0, y = 0;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// Centres reach up to 8 beyond the area on each side, so some shapes are cut by its edge or miss
// it. Every seventh shape, from index 3 on (3, 10, 17), is a box. The same seed gives the same
// set.
DotSet scattered (std::uint32_t seed, int count, float w, float h, float rMin, float rMax, float oMax = 1.0f)
{
    std::mt19937 random (seed);
    // The top 24 bits of the draw fit a float exactly, so the fraction runs from 0 to just under 1
    // without rounding up to 1. The standard fixes the generator's sequence but not that of its
    // distributions, hence the arithmetic by hand.
    const auto uniform = [&random] (float a, float b)
    { return a + (b - a) * (float)(random() >> 8) / (float)(1u << 24); };
    DotSet dots;
    for (int i = 0; i < count; ++i)
        dots.push_back ({uniform (-8.0f, w + 8.0f), uniform (-8.0f, h + 8.0f), uniform (rMin, rMax),
                         uniform (0.0f, oMax), i % 7 == 3});
    return dots;
}

// Draws each set as one frame through one raster, keeping the previous frame's picture alive as a
// painter would, so that the raster's images are reused with what they held before.
std::vector<Flushed> drawFrames (const std::vector<juce::Rectangle<float>>& bounds,
                                 const std::vector<DotSet>& frames, bool vectorised, bool skips,
                                 juce::Colour colour)
{
    ArtRaster raster;
    raster.vectorised = vectorised;
    raster.skipsBlankWords = skips;
    std::vector<Flushed> out;
    // Replaced only after the next flush, so while frame n is flushed the picture of frame n - 1
    // is still held and that of n - 2 has been let go.
    ArtLayerList previous;
    for (size_t n = 0; n < frames.size(); ++n)
    {
        const auto& dots = frames[n];
        // A shorter list of bounds starts over: a single entry serves all frames.
        raster.reset (bounds[n % bounds.size()]);
        for (const auto& d : dots)
            if (d.box)
                raster.addBox (d.x, d.y, d.radius, d.opacity);
            else
                raster.addDot (d.x, d.y, d.radius, d.opacity);
        ArtLayerList layers;
        raster.flushTo (layers, colour, 1.0f);
        Flushed f;
        if (!layers.empty())
        {
            const auto& image = layers[0].image;
            f.drawn = true;
            f.x = layers[0].imageX;
            f.y = layers[0].imageY;
            f.width = image.getWidth();
            f.height = image.getHeight();
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            // Row by row, so the cell (x, y) ends up at index y * width + x.
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    f.pixels.push_back (reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))
                                            ->getNativeARGB());
        }
        out.push_back (std::move (f));
        previous = std::move (layers);
    }
    return out;
}
} // namespace

// The skipping of blank words and the wide flush give the bytes of the plain flush of every cell,
// frame after frame in reused images: a dense frame followed by sparse ones leaves nothing behind.
TEST (ArtRaster, SkippingAndWideFlushGiveThePlainFlushesBytes)
{
    struct Case
    {
        const char* name;
        std::vector<juce::Rectangle<float>> bounds; // frame by frame, in turn
        std::vector<DotSet> frames;
    };
    const auto page = juce::Rectangle<float> (0.3f, -0.6f, 301.0f, 97.0f);
    // Two mask words to a row, with dots across the seam between them (64 words of columns).
    const auto wide = juce::Rectangle<float> (-5.0f, 2.0f, 2210.0f, 40.0f);
    // The farthest corner of the page is about 159 from this centre, so a radius of 200 reaches
    // past all of them.
    const DotSet cover = {{150, 48, 200, 1, true}};
    // Shapes cut by an edge, just missing it or far outside: at x = 303.5 a radius of 2 ends at
    // 301.5, barely beyond the page's right edge at 301.3.
    const DotSet edges = {
        {0.1f, 0.2f, 3.0f, 1.0f},     {301.2f, 96.0f, 2.5f, 0.8f}, {-2.0f, 50.0f, 3.5f, 1.0f},
        {150.0f, -3.0f, 4.0f, 0.7f},  {303.5f, 10.0f, 2.0f, 1.0f}, {0.4f, 96.3f, 9.0f, 0.4f},
        {-40.0f, -40.0f, 3.0f, 1.0f}, {500.0f, 30.0f, 2.0f, 1.0f}, {150.0f, 200.0f, 5.0f, 1.0f}};
    const DotSet fine = scattered (7u, 300, 301, 97, 0.05f, 0.9f);
    // Includes opacities outside 0 to 1 and three dots piled up around (60, 20), where coverage
    // has to combine.
    const DotSet opacities = {{20.5f, 20.5f, 3.0f, 1.0f / 65535.0f},
                              {40.0f, 20.0f, 3.0f, 2.0f / 65535.0f},
                              {60.0f, 20.0f, 3.0f, 1.0f},
                              {60.2f, 20.1f, 3.0f, 1.0f},
                              {60.0f, 20.0f, 3.0f, 7.0f},
                              {80.0f, 20.0f, 3.0f, 0.5f},
                              {100.0f, 20.0f, 3.0f, -1.0f},
                              {120.0f, 20.0f, 2.0f, 0.002f, true}};
    const DotSet far = {{3.0f, 3.0f, 1.5f, 1.0f}, {290.0f, 90.0f, 1.5f, 1.0f}};
    // An empty set among the frames is a frame in which nothing is added between the reset and the
    // flush.
    const Case cases[] = {
        {"few", {page}, {{{10.2f, 10.7f, 1.3f, 0.9f}, {11.0f, 11.0f, 2.0f, 0.5f}}}},
        {"many overlapping",
         {page},
         {scattered (1u, 4000, 60, 40, 0.3f, 6.0f), scattered (2u, 200, 301, 97, 1, 20)}},
        {"edges and off the picture", {page}, {edges}},
        {"sub-pixel radii", {page}, {fine}},
        {"opacity extremes", {page}, {opacities}},
        // Cells near the first table entries, where the dither decides.
        {"faint", {page}, {scattered (4u, 500, 301, 97, 0.5f, 8.0f, 0.0008f)}},
        {"dense then sparse then none", {page}, {cover, far, {}, fine, cover, edges, far}},
        // A size with nothing drawn between two frames of the same size.
        {"resized between", {page, wide, page, page}, {cover, {}, far, far}},
        {"across the mask seam",
         {wide},
         {{{2040.0f, 20.0f, 12.0f, 1.0f},
           {511.5f, 20.0f, 2.0f, 1.0f},
           {2046.5f, 5.0f, 3.0f, 0.6f},
           {2049.0f, 30.0f, 0.4f, 1.0f}},
          scattered (3u, 600, 2210, 40, 0.2f, 30.0f),
          {{2100.0f, 20.0f, 1.0f, 1.0f}}}},
    };
    // One opaque colour and one with an alpha of 128 out of 255.
    const juce::Colour colours[] = {juce::Colour (0xFFFF8000), juce::Colour (0x80FFFFFF)};
    for (const auto& c : cases)
        for (const auto colour : colours)
        {
            const auto plain = drawFrames (c.bounds, c.frames, false, false, colour);
            // Both switches off is run again too, which shows that the plain result is repeatable.
            for (const bool vectorised : {false, true})
                for (const bool skips : {false, true})
                {
                    const auto got = drawFrames (c.bounds, c.frames, vectorised, skips, colour);
                    // Must stop the test on failure, since the loop indexes both lists by the same
                    // n.
                    ASSERT_EQ (got.size(), plain.size());
                    for (size_t n = 0; n < got.size(); ++n)
                    {
                        SCOPED_TRACE (testing::Message() << c.name << " frame " << n << " wide " << vectorised
                                                         << " skips " << skips);
                        ASSERT_EQ (got[n].drawn, plain[n].drawn);
                        EXPECT_EQ (got[n].x, plain[n].x);
                        EXPECT_EQ (got[n].y, plain[n].y);
                        ASSERT_EQ (got[n].width, plain[n].width);
                        ASSERT_EQ (got[n].height, plain[n].height);
                        EXPECT_TRUE (got[n].pixels == plain[n].pixels);
                    }
                }
        }
}

// Between two far dots the picture is clear, also where an earlier frame in the same image was
// covered whole.
TEST (ArtRaster, BlankAreaBetweenDotsFlushesClear)
{
    const auto bounds = juce::Rectangle<float> (0, 0, 300, 100);
    // Several covered frames come first, because the held picture may make the raster take turns
    // between images; the sparse frame should meet one that was full.
    const std::vector<DotSet> frames = {
        {{150, 50, 200, 1, true}},
        {{150, 50, 200, 1, true}},
        {{150, 50, 200, 1, true}},
        {{3, 3, 1.5f, 1}, {290, 90, 1.5f, 1}},
    };
    const auto got = drawFrames ({bounds}, frames, true, true, juce::Colours::white);
    const auto& last = got.back();
    ASSERT_TRUE (last.drawn);
    // The dots' centres are 287 apart, so this width shows that the gap between them lies inside
    // the picture.
    ASSERT_GT (last.width, 250);
    int inked = 0;
    for (int y = 0; y < last.height; ++y)
        for (int x = 0; x < last.width; ++x)
        {
            // Measured from the picture's own corners, not the page's. With a width of 290 the
            // right-hand part is x from 279 to 289.
            const bool nearDot = (x < 12 && y < 12) || (x > last.width - 12 && y > last.height - 12);
            const auto pixel = last.pixels[(size_t)(y * last.width + x)];
            if (!nearDot)
            {
                EXPECT_EQ (pixel, 0u) << x << "," << y;
            }
            inked += pixel != 0 ? 1 : 0;
        }
    // Without this an entirely clear picture would pass. Two dots of radius 1.5 cover about 14
    // cells' worth of area.
    EXPECT_GT (inked, 8);
}
