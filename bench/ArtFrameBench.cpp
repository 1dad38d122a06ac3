// One art frame per built mode at 1453 x 946, as the art worker makes it (features, grid, render,
// motion, finish), fed with a voice-like tone. "budget_share" is the frame's time over its frame
// budget (33.3 ms at scale 1, 66.7 ms at scale 2): above 1 the worker cannot keep up. The paint into an image
// is timed beside it, as the message thread's share of a frame.
#include <benchmark/benchmark.h>

#include "gui/art/ArtFramePainter.h"
#include "gui/art/ArtStrokeRaster.h"
#include "gui/art/ParameterArtComponent.h"
#include "support/ArtFrameRig.h"

#include <cmath>

namespace
{
const juce::Rectangle<float> page (12.0f, 2.0f, 1429.0f, 937.0f);

juce::AudioBuffer<float> voiceLikeTone()
{
    juce::AudioBuffer<float> buffer (2, 48000 * 2);
    juce::Random random (7);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = i / 48000.0;
        const float envelope = 0.5f + 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * 3.0 * t);
        float v = 0.0f;
        for (int h = 1; h <= 6; ++h)
            v += (float)std::sin (juce::MathConstants<double>::twoPi * 180.0 * h * t) / (float)h;
        v = 0.3f * envelope * v + 0.02f * (random.nextFloat() - 0.5f);
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v * 0.9f);
    }
    return buffer;
}

// The next frame with the recording played on by 1600 samples; its milliseconds.
double nextFrame (qs::test::ArtFrameRig& rig, qs::test::RecordedArtSource& source, std::int64_t& position,
                  const qs::gui::ArtSettings& settings)
{
    position = 20000 + (position + 1600) % 70000;
    source.playTo (position);
    rig.input.level = rig.renderer.getFeatures().level;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    benchmark::DoNotOptimize (rig.step (settings));
    return juce::Time::getMillisecondCounterHiRes() - started;
}

// The recording played into the rig, its frames drawn at that render scale.
void playInto (qs::test::ArtFrameRig& rig, qs::test::RecordedArtSource& source, int scale)
{
    rig.analyser.setSampleRate (48000.0);
    rig.analyser.setSource (&source);
    rig.input.renderScale = (float)scale;
}

// Arguments: the mode; the finish off (0) or at its heaviest (1: all three amounts 1); the
// scale (1: the page at scale 1; 2: a display of twice the pixel density, the render scale 2;
// 3: the editor at scale 2, the page twice as large). The finish-off row of the same mode and
// scale is the baseline of each finish row. "budget_share" is over 33.3 ms at scale 1 and over
// 66.7 ms at scales 2 and 3.
void BM_ArtFrame (benchmark::State& state)
{
    static const auto recording = voiceLikeTone();
    const int scale = (int)state.range (2);
    const float pageScale = scale == 3 ? 2.0f : 1.0f;
    qs::test::RecordedArtSource source (recording);
    qs::test::ArtFrameRig rig (page * pageScale, 20240601u);
    rig.analyser.setSampleRate (48000.0);
    rig.analyser.setSource (&source);
    rig.input.renderScale = scale == 2 ? 2.0f : 1.0f;
    rig.input.uiScale = pageScale;
    rig.input.textHeight = 13.0f * pageScale;
    qs::gui::ArtSettings settings;
    settings.mode = (int)state.range (0);
    const bool withFinish = state.range (1) != 0;
    if (withFinish)
        rig.input.finish = {1.0f, 1.0f, 1.0f};
    std::int64_t position = 48000;
    double totalMs = 0.0;
    for (auto _ : state)
    {
        totalMs += nextFrame (rig, source, position, settings);
    }
    const double perFrame = totalMs / (double)state.iterations();
    state.counters["frame_ms"] = perFrame;
    state.counters["budget_share"] = perFrame / ((scale == 1 ? 1000.0 : 2000.0) / 30.0);
    state.counters["items"] = rig.modes[(size_t)settings.mode]->getLastItemCount();
    state.counters["layers"] = rig.frame.layerCount;
    state.SetLabel (qs::gui::getArtModeDisplayName (settings.mode).toStdString() +
                    (withFinish ? " + finish" : "") +
                    (scale == 1   ? ""
                     : scale == 2 ? " @ render 2"
                                  : " @ editor 2"));
}
BENCHMARK (BM_ArtFrame)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 13, 1), {0, 1}, {1, 2, 3}})
    ->Unit (benchmark::kMillisecond);

// A frame as the art worker makes it and shows it: the frame (features, grid, render, motion,
// finish), then its picture over the page's background at the display's pixel scale (argument 1:
// 1 or 2), in the format of the standalone's window under Xvfb (ARGB). Each frame's picture is
// drawn twice in the same run: the background by the framework's image drawing and every stroke
// outlined and filled by the framework (as pictures were drawn before), and the background copied
// back where the last frame inked (the worker's painter keeps its own picture) and the thin
// strokes through the painter's raster; "ratio" is the new whole frame's time over
// the old one's. The frame itself is made once, the new way, for both (the kept noise cells make
// it shorter than before: the ratio leaves that gain out).
void BM_ArtWorkerFrame (benchmark::State& state)
{
    static const auto recording = voiceLikeTone();
    const int scale = (int)state.range (1);
    qs::test::RecordedArtSource source (recording);
    qs::test::ArtFrameRig rig (page, 20240601u);
    playInto (rig, source, scale);
    qs::gui::ArtSettings settings;
    settings.mode = (int)state.range (0);
    const int W = 1453 * scale, H = 946 * scale;
    // Before: the background picture in RGB, drawn in by the framework; now in the window's format,
    // its rows copied.
    juce::Image background (juce::Image::RGB, W, H, false, juce::SoftwareImageType());
    background.clear (background.getBounds(), juce::Colour (rig.input.backgroundColour));
    juce::Image windowBackground (juce::Image::ARGB, W, H, false, juce::SoftwareImageType());
    windowBackground.clear (windowBackground.getBounds(), juce::Colour (rig.input.backgroundColour));
    juce::Image oldPicture (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
    juce::Image picture (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
    qs::gui::ArtFramePainter framework, painter;
    framework.frameworkStrokes = true;
    const auto toPicture = juce::AffineTransform::scale ((float)scale);
    const auto draw = [&] (qs::gui::ArtFramePainter& p, const std::vector<juce::Path>& text)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto& target = p.frameworkStrokes ? oldPicture : picture;
        if (p.frameworkStrokes)
            juce::Graphics (target).drawImageAt (background, 0, 0);
        else
            p.startPicture (windowBackground, target);
        juce::Graphics g (target);
        g.addTransform (toPicture);
        p.paint (g, target, toPicture, rig.frame, juce::Colour (rig.input.artColour), &text);
        return juce::Time::getMillisecondCounterHiRes() - started;
    };
    std::int64_t position = 48000;
    double renderMs = 0.0, frameworkMs = 0.0, painterMs = 0.0;
    for (auto _ : state)
    {
        renderMs += nextFrame (rig, source, position, settings);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto text = qs::gui::makeArtTextOutlines (rig.frame, juce::Font (13.0f));
        renderMs += juce::Time::getMillisecondCounterHiRes() - started;
        frameworkMs += draw (framework, text);
        painterMs += draw (painter, text);
    }
    const double n = (double)state.iterations();
    state.counters["render_ms"] = renderMs / n;
    state.counters["draw_ms_framework"] = frameworkMs / n;
    state.counters["draw_ms"] = painterMs / n;
    state.counters["frame_ms_framework"] = (renderMs + frameworkMs) / n;
    state.counters["frame_ms"] = (renderMs + painterMs) / n;
    state.counters["ratio"] = (renderMs + painterMs) / (renderMs + frameworkMs);
    state.SetLabel (qs::gui::getArtModeDisplayName (settings.mode).toStdString() +
                    (scale == 1 ? "" : " @ render 2"));
}
BENCHMARK (BM_ArtWorkerFrame)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 13, 1), {1, 2}})
    ->Unit (benchmark::kMillisecond);

// The art worker's frame on the editor's art page (1453 x 619) behind the default Pre page, whose
// six opaque panels cover 30 % of it, at the display's pixel scale (argument 1: 1 or 2): the frame,
// its picture drawn over the background into the worker's two pictures in turn and compared with
// the one before. Each frame is drawn twice in the same run, into pictures of their own: over the
// whole page (the baseline) and with the panels' area given, whose tiles the painter leaves out;
// "ratio" is the whole frame's time with the panels over that without.
void BM_ArtWorkerFrameUnderPanels (benchmark::State& state)
{
    static const auto recording = voiceLikeTone();
    const int scale = (int)state.range (1);
    qs::test::RecordedArtSource source (recording);
    qs::test::ArtFrameRig rig ({12.0f, 2.0f, 1429.0f, 610.0f}, 20240601u);
    playInto (rig, source, scale);
    qs::gui::ArtSettings settings;
    settings.mode = (int)state.range (0);
    const int W = 1453 * scale, H = 619 * scale;
    juce::Image background (juce::Image::ARGB, W, H, false, juce::SoftwareImageType());
    background.clear (background.getBounds(), juce::Colour (rig.input.backgroundColour));
    juce::RectangleList<int> panels;
    for (const auto& r : {juce::Rectangle<int> (40, 33, 163, 135),
                          {223, 33, 565, 135},
                          {808, 33, 335, 135},
                          {40, 178, 370, 135},
                          {430, 178, 375, 135},
                          {825, 178, 190, 135}})
        panels.addWithoutMerging (r);
    struct Worker
    {
        qs::gui::ArtFramePainter painter;
        juce::Image pictures[2];
        qs::gui::PossibleChanges scratch;
        double ms = 0.0;
    } whole, covered;
    covered.painter.setCoveredArea (panels, (float)scale);
    const auto toPicture = juce::AffineTransform::scale ((float)scale);
    int frame = 0;
    const auto draw = [&] (Worker& w, const std::vector<juce::Path>& text)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto& target = w.pictures[frame % 2];
        if (target.isNull())
            target = juce::Image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
        w.painter.startPicture (background, target);
        {
            juce::Graphics g (target);
            g.addTransform (toPicture);
            w.painter.paint (g, target, toPicture, rig.frame, juce::Colour (rig.input.artColour), &text);
        }
        benchmark::DoNotOptimize (
            w.painter.findChangedArea (w.pictures[1 - frame % 2], target,
                                       qs::gui::ParameterArtComponent::mostComparedRectangles, w.scratch));
        w.ms += juce::Time::getMillisecondCounterHiRes() - started;
    };
    std::int64_t position = 48000;
    double renderMs = 0.0;
    for (auto _ : state)
    {
        renderMs += nextFrame (rig, source, position, settings);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto text = qs::gui::makeArtTextOutlines (rig.frame, juce::Font (13.0f));
        renderMs += juce::Time::getMillisecondCounterHiRes() - started;
        draw (whole, text);
        draw (covered, text);
        ++frame;
    }
    const double n = (double)state.iterations();
    state.counters["render_ms"] = renderMs / n;
    state.counters["draw_ms_whole"] = whole.ms / n;
    state.counters["draw_ms"] = covered.ms / n;
    state.counters["draw_ratio"] = covered.ms / whole.ms;
    state.counters["ratio"] = (renderMs + covered.ms) / (renderMs + whole.ms);
    state.SetLabel (qs::gui::getArtModeDisplayName (settings.mode).toStdString() +
                    (scale == 1 ? "" : " @ render 2"));
}
BENCHMARK (BM_ArtWorkerFrameUnderPanels)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 13, 1), {1, 2}})
    ->Unit (benchmark::kMillisecond);

// The same frames painted into an image, as the page's paint does.
void BM_ArtPaint (benchmark::State& state)
{
    static const auto recording = voiceLikeTone();
    qs::test::RecordedArtSource source (recording);
    qs::test::ArtFrameRig rig (page, 20240601u);
    rig.analyser.setSource (&source);
    source.playTo (48000);
    qs::gui::ArtSettings settings;
    settings.mode = (int)state.range (0);
    rig.step (settings);
    juce::Image image (juce::Image::ARGB, 1453, 946, true);
    double totalMs = 0.0;
    for (auto _ : state)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        qs::gui::paintArtFrame (g, rig.frame, juce::Colour (0xFFE6EBF1), juce::Font (13.0f));
        totalMs += juce::Time::getMillisecondCounterHiRes() - started;
    }
    state.counters["budget_share"] = totalMs / (double)state.iterations() / (1000.0 / 30.0);
    state.SetLabel (qs::gui::getArtModeDisplayName (settings.mode).toStdString());
}
BENCHMARK (BM_ArtPaint)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);
} // namespace

// The finish's mask of one frame (every path and image layer at its opacity, render scale 2 for
// argument 2): drawn by the framework's stroke outline and fill (argument 0, as the finish drew
// it before) or with the stroke raster for the strokes (1), in the same run.
void BM_ArtFinishMask (benchmark::State& state)
{
    static const auto recording = voiceLikeTone();
    qs::test::RecordedArtSource source (recording);
    qs::test::ArtFrameRig rig (page, 20240601u);
    rig.analyser.setSampleRate (48000.0);
    rig.analyser.setSource (&source);
    source.playTo (48000);
    qs::gui::ArtSettings settings;
    settings.mode = (int)state.range (0);
    for (int i = 0; i < 3; ++i)
        rig.step (settings);
    const bool raster = state.range (1) != 0;
    const float t = (float)state.range (2);
    const int W = juce::roundToInt (t * page.getWidth()), H = juce::roundToInt (t * page.getHeight());
    juce::Image mask (juce::Image::SingleChannel, W, H, true, juce::SoftwareImageType());
    qs::gui::ArtStrokeRaster strokes;
    strokes.setSize (W, H);
    const auto transform = juce::AffineTransform::translation (-page.getX(), -page.getY()).scaled (t);
    const float widthScale = rig.frame.getStrokeWidthScale();
    for (auto _ : state)
    {
        mask.clear (mask.getBounds());
        juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readWrite);
        juce::Graphics g (mask);
        g.addTransform (transform);
        for (const auto& layer : rig.frame.layers)
        {
            if (layer.isText())
                continue;
            const auto colour = juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, layer.opacity));
            if (raster && !layer.isImage() && !layer.filled &&
                qs::gui::ArtStrokeRaster::suits (t * widthScale * layer.width))
            {
                strokes.addStroke (layer.path, transform, t * widthScale * layer.width);
                strokes.screenInto (pixels, colour.getAlpha());
                continue;
            }
            g.setColour (colour);
            qs::gui::drawArtLayer (g, layer, widthScale);
        }
    }
    state.SetLabel (qs::gui::getArtModeDisplayName (settings.mode).toStdString() +
                    (raster ? " raster" : " framework") + (t > 1.0f ? " @ render 2" : ""));
}
BENCHMARK (BM_ArtFinishMask)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 13, 1), {0, 1}, {1, 2}})
    ->Unit (benchmark::kMillisecond);

// The stroke raster's own share of a frame: the thin stroke layers of one frame of the mode
// (argument 0) at the display's pixel scale (argument 1), each added to the raster and kept, then
// all blended into an ARGB picture, as the painter does. The raster's wide form is timed beside its
// plain form in the same run; "ratio" is the wide form's stroke time (segments and coverage) over
// the plain form's.
void BM_ArtStrokeLayers (benchmark::State& state)
{
    static const auto recording = voiceLikeTone();
    const int scale = (int)state.range (1);
    qs::test::RecordedArtSource source (recording);
    qs::test::ArtFrameRig rig (page, 20240601u);
    playInto (rig, source, scale);
    qs::gui::ArtSettings settings;
    settings.mode = (int)state.range (0);
    std::int64_t position = 48000;
    for (int i = 0; i < 4; ++i)
        nextFrame (rig, source, position, settings);
    const auto toPicture = rig.frame.transform.followedBy (juce::AffineTransform::scale ((float)scale));
    const float widthToPixels =
        std::sqrt (std::abs (toPicture.mat00 * toPicture.mat11 - toPicture.mat01 * toPicture.mat10)) *
        rig.frame.getStrokeWidthScale();
    std::vector<const qs::gui::ArtLayer*> layers;
    for (const auto& layer : rig.frame.layers)
        if (!layer.isImage() && !layer.isText() && !layer.filled && !layer.linesCross &&
            qs::gui::ArtStrokeRaster::suits (widthToPixels * layer.width))
            layers.push_back (&layer);
    juce::Image picture (juce::Image::ARGB, 1453 * scale, 946 * scale, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    qs::gui::ArtStrokeRaster wide, plain;
    wide.setSize (picture.getWidth(), picture.getHeight());
    plain.setSize (picture.getWidth(), picture.getHeight());
    plain.vectorised = false;
    const auto draw = [&] (qs::gui::ArtStrokeRaster& raster, double& strokeMs, double& blendMs)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        for (const auto* layer : layers)
        {
            raster.addStroke (layer->path, toPicture, widthToPixels * layer->width);
            raster.queueBlend (juce::Colours::white.withAlpha (layer->opacity));
        }
        const auto stroked = juce::Time::getMillisecondCounterHiRes();
        raster.blendQueued (pixels);
        raster.clearInkedTiles();
        strokeMs += stroked - started;
        blendMs += juce::Time::getMillisecondCounterHiRes() - stroked;
    };
    double strokeMs = 0.0, blendMs = 0.0, plainStrokeMs = 0.0, plainBlendMs = 0.0;
    for (auto _ : state)
    {
        draw (wide, strokeMs, blendMs);
        draw (plain, plainStrokeMs, plainBlendMs);
    }
    const double n = (double)state.iterations();
    state.counters["stroke_ms"] = strokeMs / n;
    state.counters["blend_ms"] = blendMs / n;
    state.counters["stroke_ms_plain"] = plainStrokeMs / n;
    state.counters["ratio"] = strokeMs / std::max (plainStrokeMs, 1e-9);
    state.counters["layers"] = (double)layers.size();
    state.SetLabel (qs::gui::getArtModeDisplayName (settings.mode).toStdString() +
                    (scale == 1 ? "" : " @ render 2"));
}
BENCHMARK (BM_ArtStrokeLayers)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 13, 1), {1, 2}})
    ->Unit (benchmark::kMillisecond);
