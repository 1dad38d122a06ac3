// The coverage raster's frame (clear, soft dots, flush) at the Sound Terrain page's size, scale 1 or 2,
// with the flush that converts only marked words in its wide form beside the plain flush of every
// cell of the dirty rectangle, in one run. "ratio" is the flush's time over the plain flush's.
#include <benchmark/benchmark.h>

#include "gui/art/ArtRaster.h"

#include <vector>

namespace
{
struct Dot
{
    float x, y, radius, opacity;
};

double rasterFrameMs (qs::gui::ArtRaster& raster, juce::Rectangle<float> bounds, const std::vector<Dot>& dots,
                      qs::gui::ArtLayerList& previous, double& flushMs)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    raster.reset (bounds);
    for (const auto& d : dots)
        raster.addDot (d.x, d.y, d.radius, d.opacity);
    const auto flushed = juce::Time::getMillisecondCounterHiRes();
    qs::gui::ArtLayerList layers;
    raster.flushTo (layers, juce::Colour (0xFFE0D0B0), 1.0f);
    const auto done = juce::Time::getMillisecondCounterHiRes();
    previous = std::move (layers);
    flushMs += done - flushed;
    return done - started;
}

void BM_ArtRasterFrame (benchmark::State& state)
{
    const float scale = (float)state.range (0);
    const auto bounds = juce::Rectangle<float> (12.0f, 2.0f, 1429.0f, 937.0f) * scale;
    juce::Random random (11);
    std::vector<Dot> dots;
    for (int i = 0; i < 8000; ++i)
        dots.push_back ({bounds.getX() + random.nextFloat() * bounds.getWidth(),
                         bounds.getY() + random.nextFloat() * bounds.getHeight(),
                         (0.5f + 1.5f * random.nextFloat()) * scale, 0.1f + 0.9f * random.nextFloat()});
    qs::gui::ArtRaster raster, plain;
    plain.vectorised = plain.skipsBlankWords = false;
    qs::gui::ArtLayerList held, heldPlain;
    double frameMs = 0, flushMs = 0, plainFrameMs = 0, plainFlushMs = 0;
    for (auto _ : state)
    {
        frameMs += rasterFrameMs (raster, bounds, dots, held, flushMs);
        plainFrameMs += rasterFrameMs (plain, bounds, dots, heldPlain, plainFlushMs);
    }
    const auto n = (double)state.iterations();
    state.counters["frame_ms"] = frameMs / n;
    state.counters["flush_ms"] = flushMs / n;
    state.counters["frame_ms_plain"] = plainFrameMs / n;
    state.counters["flush_ms_plain"] = plainFlushMs / n;
    state.counters["ratio"] = flushMs / std::max (plainFlushMs, 1e-9);
}
} // namespace

BENCHMARK (BM_ArtRasterFrame)->DenseRange (1, 2)->Unit (benchmark::kMillisecond);
