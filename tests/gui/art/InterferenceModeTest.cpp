// Interference's iso-lines against the tank drawn the way it was before: every sample point
// summed with the library's hypot and fastSin, one segment a cell from traceContour.
#include "gui/art/InterferenceMode.h"
#include "gui/art/ArtFramePainter.h"
#include "gui/art/ArtVectorForm.h"
#include "gui/art/FlowField.h"
#include "support/ArtModeRig.h"
#include "support/ImageTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace qs::gui;

namespace
{
constexpr int interference = 9;

// A tank in a page of 1429 x 937 at an interface scale, hearing the given features.
struct Tank : qs::test::ArtModeRig
{
    juce::Array<juce::Rectangle<int>> free;

    explicit Tank (float scale = 1.0f) : ArtModeRig (1429.0f * scale, 937.0f * scale)
    {
        frame.uiScale = scale;
        frame.dt = 1.0f / 30.0f;
        for (int i = 0; i < 4; ++i)
            frame.signature[i] = 0.2f + 0.2f * (float)i;
    }

    InterferenceMode& mode() { return ArtModeRig::mode<InterferenceMode> (interference); }

    ArtLayerList render() { return renderMode (interference, false, false, free); }

    // The layers as they were drawn before, from the sources the last render placed.
    ArtLayerList renderBefore()
    {
        const auto& s = frame.settings.interference;
        const float unit = frame.uiScale;
        const float cell = (float)s.resolution * unit;
        const auto view = grid.getVisibleBounds();
        const int cols = (int)std::floor (view.getWidth() / cell),
                  rows = (int)std::floor (view.getHeight() / cell);
        const int columns = cols + 2, points = rows + 2;
        std::vector<float> field ((size_t)(columns * points), 0.0f);
        std::vector<std::uint32_t> mask ((size_t)(((cols + 1) * (rows + 1) + 31) / 32), 0u);
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= cols; ++j)
                if (grid.contains (view.getX() + ((float)j + 0.5f) * cell,
                                   view.getY() + ((float)i + 0.5f) * cell))
                    mask[(size_t)((i * (cols + 1) + j) / 32)] |= 1u << ((i * (cols + 1) + j) % 32);
        for (int i = 0; i < points; ++i)
            for (int j = 0; j < columns; ++j)
            {
                const float x = view.getX() + (float)j * cell, y = view.getY() + (float)i * cell;
                float sum = 0.0f;
                for (const auto& source : mode().getSources())
                {
                    const float d = std::hypot (x - source.x, y - source.y);
                    sum += fastSin (d * source.waveNumber - source.phase) * source.amplitude /
                           (d * source.damping + 1.0f);
                }
                field[(size_t)(i * columns + j)] = sum;
            }
        float top = 0.0f;
        for (const auto& source : mode().getSources())
            top = juce::jmax (top, source.amplitude);
        ArtLayerList layers;
        const int levels = s.contourLevels;
        for (int j = 1; j <= levels; ++j)
        {
            const float level = (float)j * top * 0.8f / (float)levels;
            const float width = j % 2 == 1 ? s.lineWidth : s.lineWidth * 0.65f;
            const float o =
                s.opacityMin + (s.opacityMax - s.opacityMin) * (float)(j - 1) / (float)(levels - 1);
            juce::Path crest, trough;
            traceContour (field.data(), columns, points, cell, cell, view.getPosition(), level,
                          grid.allFree ? nullptr : mask.data(), crest);
            traceContour (field.data(), columns, points, cell, cell, view.getPosition(), -level,
                          grid.allFree ? nullptr : mask.data(), trough);
            addArtPath (layers, std::move (crest), width, o, false);
            addArtPath (layers, std::move (trough), width, 0.85f * o, false);
        }
        return layers;
    }
};

// The layers painted over an opaque background at the render scale, by the stroke raster or by
// the framework's outline and fill.
juce::Image paintLayers (const ArtLayerList& layers, juce::Rectangle<int> page, float scale, bool framework)
{
    ArtFrame frame;
    frame.layers = layers;
    juce::Image picture (juce::Image::ARGB, juce::roundToInt ((float)page.getWidth() * scale),
                         juce::roundToInt ((float)page.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (0xFF1B1E23));
    g.addTransform (juce::AffineTransform::scale (scale));
    ArtFramePainter painter;
    painter.frameworkStrokes = framework;
    painter.paint (g, picture, juce::AffineTransform::scale (scale), frame, juce::Colour (0xFFE6EBF1),
                   nullptr);
    return picture;
}

// A path's segments, each with its ends in order and rounded to a thousandth, sorted.
using Segment = std::array<float, 4>;
std::vector<Segment> segmentsOf (const juce::Path& path)
{
    const auto round = [] (float v) { return std::round (v * 1000.0f) / 1000.0f; };
    std::vector<Segment> segments;
    juce::Point<float> last;
    for (juce::Path::Iterator it (path); it.next();)
    {
        const juce::Point<float> p (round (it.x1), round (it.y1));
        if (it.elementType == juce::Path::Iterator::lineTo)
            segments.push_back (last.x < p.x || (last.x == p.x && last.y < p.y)
                                    ? Segment{last.x, last.y, p.x, p.y}
                                    : Segment{p.x, p.y, last.x, last.y});
        last = p;
    }
    std::sort (segments.begin(), segments.end());
    return segments;
}

int subPathsOf (const juce::Path& path)
{
    int count = 0;
    for (juce::Path::Iterator it (path); it.next();)
        count += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return count;
}
} // namespace

// Every level's segments are those of one segment a cell, run on into lines, in open and masked
// fields; a straight line is drawn from end to end in few segments; a source's rings come out as
// one closed line each.
TEST (InterferenceMode, TracerJoinsTheSegmentsOfEveryCell)
{
    constexpr int columns = 61, rows = 41;
    const juce::Point<float> origin (5.0f, 7.0f);
    std::vector<float> ripples ((size_t)(columns * rows)), rings ((size_t)(columns * rows));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            ripples[(size_t)(i * columns + j)] = std::sin ((float)j * 0.31f) * std::cos ((float)i * 0.23f) +
                                                 0.4f * std::sin ((float)(i + j) * 0.17f);
            rings[(size_t)(i * columns + j)] = std::hypot ((float)j - 30.2f, (float)i - 20.3f);
        }
    std::vector<std::uint32_t> mask ((size_t)((columns - 1) * (rows - 1) / 32 + 1), 0u);
    for (int n = 0; n < (columns - 1) * (rows - 1); ++n)
        if ((n % (columns - 1)) < 35 || (n / (columns - 1)) > 25)
            mask[(size_t)(n / 32)] |= 1u << (n % 32);
    const std::vector<float> levels{-0.9f, -0.3f, 0.0f, 0.25f, 0.8f};
    InterferenceMode::IsoLineTracer tracer;
    for (const std::uint32_t* cells :
         {static_cast<const std::uint32_t*> (nullptr), static_cast<const std::uint32_t*> (mask.data())})
    {
        std::vector<juce::Path> paths;
        tracer.trace (ripples.data(), columns, rows, 4.0f, origin, levels, cells, paths);
        ASSERT_EQ (paths.size(), levels.size());
        for (size_t n = 0; n < levels.size(); ++n)
        {
            juce::Path each;
            traceContour (ripples.data(), columns, rows, 4.0f, 4.0f, origin, levels[n], cells, each);
            const auto expected = segmentsOf (each);
            ASSERT_GT (expected.size(), 50u) << levels[n];
            EXPECT_EQ (segmentsOf (paths[n]), expected) << levels[n];
            EXPECT_LT (subPathsOf (paths[n]) * 4, subPathsOf (each)) << levels[n];
        }
    }
    // A tilted plane's lines, straight, keep their ends and one point in sixteen at most.
    std::vector<float> plane ((size_t)(columns * rows));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            plane[(size_t)(i * columns + j)] = (float)j * 0.3f + (float)i * 0.7f;
    std::vector<juce::Path> lines;
    tracer.straightness = 0.1f;
    tracer.trace (plane.data(), columns, rows, 4.0f, origin, {10.05f}, nullptr, lines);
    juce::Path each;
    traceContour (plane.data(), columns, rows, 4.0f, 4.0f, origin, 10.05f, nullptr, each);
    const auto cellSegments = segmentsOf (each);
    const auto kept = segmentsOf (lines[0]);
    ASSERT_EQ (subPathsOf (lines[0]), 1);
    EXPECT_LE (kept.size(), cellSegments.size() / 16 + 1);
    const auto ends = [] (const std::vector<Segment>& segments)
    {
        std::vector<std::pair<float, float>> points;
        for (const auto& s : segments)
            for (const auto& p : {std::pair (s[0], s[1]), std::pair (s[2], s[3])})
                if (const auto at = std::find (points.begin(), points.end(), p); at != points.end())
                    points.erase (at);
                else
                    points.push_back (p);
        std::sort (points.begin(), points.end());
        return points;
    };
    EXPECT_EQ (ends (kept), ends (cellSegments));
    tracer.straightness = 0.0f;

    std::vector<juce::Path> paths;
    tracer.trace (rings.data(), columns, rows, 4.0f, origin, {3.5f, 11.5f, 17.5f}, nullptr, paths);
    for (const auto& ring : paths)
    {
        ASSERT_EQ (subPathsOf (ring), 1);
        juce::Path::Iterator it (ring);
        ASSERT_TRUE (it.next());
        const juce::Point<float> first (it.x1, it.y1);
        juce::Point<float> last;
        while (it.next())
            last = {it.x1, it.y1};
        EXPECT_EQ (last, first);
    }
}

// The field's rows come out bit for bit the same in vectors as plainly, for rows of any length
// and start, near and far from the sources, with and without damping.
TEST (InterferenceMode, WavesSumTheSameInVectorsAsPlainly)
{
#if QS_ART_VECTOR
    if (!artVectorFormRuns())
        GTEST_SKIP() << "the machine runs no vector form";
#else
    GTEST_SKIP() << "built without the vector form";
#endif
    std::vector<InterferenceMode::WaveSource> sources;
    juce::Random random (83);
    for (int n = 0; n < 7; ++n)
        sources.push_back ({random.nextFloat() * 1400.0f, random.nextFloat() * 900.0f,
                            0.01f + random.nextFloat() * 1.5f, random.nextFloat() * 6.2f,
                            n == 2 ? 0.0f : random.nextFloat() * 0.05f, random.nextFloat()});
    const struct
    {
        int from, to;
        float y;
    } rows[] = {{0, 240, 3.0f}, {5, 6, 450.5f}, {3, 70, -20.0f}, {17, 239, 5000.0f}, {0, 7, 899.0f}};
    for (const auto& r : rows)
    {
        std::vector<float> plain (240, 0.25f), vectors (240, 0.25f);
        InterferenceMode::addWaves (plain.data(), r.from, r.to, 12.0f, r.y, 6.0f, sources, false);
        InterferenceMode::addWaves (vectors.data(), r.from, r.to, 12.0f, r.y, 6.0f, sources, true);
        EXPECT_EQ (0, std::memcmp (plain.data(), vectors.data(), plain.size() * sizeof (float)))
            << r.from << ".." << r.to;
        EXPECT_NE (plain[(size_t)r.from], 0.25f);
    }
}

// The same picture as before, within the stroke raster's tolerance of the framework's drawing,
// in a quiet tank, loud bands, a swelling onset without damping, fine cells, panels over part of
// the page and a render scale of 2.
TEST (InterferenceMode, DrawsTheIsoLinesItDrewBefore)
{
    struct Case
    {
        const char* name;
        float renderScale;
        bool bands, onset, fine, panels;
    };
    const Case cases[] = {
        {"quiet", 1.0f, false, false, false, false},      {"bands", 1.0f, true, false, false, false},
        {"onset", 1.0f, false, true, false, false},       {"fine cells", 1.0f, true, false, true, false},
        {"under panels", 1.0f, true, false, false, true}, {"render 2", 2.0f, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tank tank;
        tank.frame.renderScale = c.renderScale;
        auto& s = tank.frame.settings.interference;
        s.showSources = false;
        if (c.bands)
        {
            tank.features.valid = 1;
            for (int b = 0; b < 24; ++b)
                tank.features.bands[b] = 0.2f + 0.6f * (float)((b * 7) % 24) / 23.0f;
        }
        else
            tank.features.level = 0.3f;
        if (c.onset)
        {
            s.damping = 0.0f;
            tank.features.onsetEnvelope = 1.0f;
            tank.features.onsetCentroid = 0.3f;
        }
        if (c.fine)
            s.resolution = 3;
        if (c.panels)
            tank.free.addArray (
                {juce::Rectangle<int> (0, 0, 1429, 300), juce::Rectangle<int> (0, 300, 500, 637)});
        const auto layers = tank.render();
        const auto before = tank.renderBefore();
        ASSERT_EQ (layers.size(), before.size());
        int subPaths = 0, segments = 0;
        for (size_t n = 0; n < layers.size(); ++n)
        {
            EXPECT_EQ (layers[n].width, before[n].width);
            EXPECT_EQ (layers[n].opacity, before[n].opacity);
            subPaths += subPathsOf (layers[n].path);
            segments += subPathsOf (before[n].path);
        }
        // Lines that run on from cell to cell, not one segment a cell.
        EXPECT_LT (subPaths * 8, segments);

        const juce::Rectangle<int> page (0, 0, 1429, 937);
        const juce::Colour background (0xFF1B1E23);
        const auto framework = paintLayers (before, page, c.renderScale, true);
        const auto old = paintLayers (before, page, c.renderScale, false);
        const auto drawn = paintLayers (layers, page, c.renderScale, false);
        // Within a level or so of the picture the raster drew before on average, hardly a pixel apart.
        const auto fromOld = qs::test::compareInk (old, drawn, background);
        EXPECT_GT (fromOld.inked, 10000);
        EXPECT_NEAR (fromOld.inkRatio(), 1.0, 0.002);
        EXPECT_LT (fromOld.meanOnInk, 1.5);
        EXPECT_LT (fromOld.overSixteen, fromOld.inked / 1000);
        // As near the framework's drawing of the lines as the raster came before.
        const auto rasterThen = qs::test::compareInk (framework, old, background);
        const auto rasterNow = qs::test::compareInk (framework, drawn, background);
        EXPECT_NEAR (rasterNow.inkRatio(), rasterThen.inkRatio(), 0.002);
        EXPECT_LT (rasterNow.meanOnInk, rasterThen.meanOnInk + 0.5);
        EXPECT_LT (rasterNow.overSixteen, rasterThen.overSixteen + rasterNow.inked / 200);
    }
}

// A level too faint to show leaves its lines behind for the next frame, which must not draw them.
TEST (InterferenceMode, ALevelThatDidNotShowKeepsNoLinesForTheNextFrame)
{
    Tank tank;
    auto& s = tank.frame.settings.interference;
    s.showSources = false;
    tank.features.level = 0.3f;
    s.opacityMin = 0.0f;
    for (int n = 0; n < 3; ++n)
        tank.render();
    s.opacityMin = 0.2f;
    const auto layers = tank.render();
    const auto before = tank.renderBefore();
    ASSERT_EQ (layers.size(), before.size());
    for (size_t n = 0; n < layers.size(); ++n)
    {
        // The same lines, to the rounding of the field's distances.
        const auto a = layers[n].path.getBounds(), b = before[n].path.getBounds();
        EXPECT_NEAR (a.getX(), b.getX(), 0.01f) << n;
        EXPECT_NEAR (a.getY(), b.getY(), 0.01f) << n;
        EXPECT_NEAR (a.getRight(), b.getRight(), 0.01f) << n;
        EXPECT_NEAR (a.getBottom(), b.getBottom(), 0.01f) << n;
    }
    const auto again = tank.render();
    ASSERT_EQ (again.size(), layers.size());
    for (size_t n = 0; n < layers.size(); ++n)
        EXPECT_EQ (subPathsOf (again[n].path), subPathsOf (layers[n].path)) << n;
}
