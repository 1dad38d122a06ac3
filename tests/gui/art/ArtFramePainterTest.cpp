// The painter's pictures against the framework's stroke outline and fill of every layer.
#include "gui/art/ArtFramePainter.h"
#include "gui/art/ArtTrailRaster.h"
#include "gui/art/ArtVectorForm.h"
#include "gui/art/SoundTerrainMode.h"
#include "support/ArtFrameRig.h"
#include "support/ImageTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

using namespace qs::gui;

namespace
{
// The frame drawn as the worker draws its pictures: over a background of one colour in the
// given format (or over nothing), at the pixel scale.
juce::Image drawPicture (const qs::test::ArtFrameRig& rig, juce::Image::PixelFormat format,
                         juce::Colour background, juce::Colour art, float scale, bool frameworkStrokes,
                         bool vectorised = true)
{
    juce::Image picture (format, juce::roundToInt (1453.0f * scale), juce::roundToInt (946.0f * scale), true,
                         juce::SoftwareImageType());
    juce::Graphics g (picture);
    if (!background.isTransparent())
        g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    ArtFramePainter painter;
    painter.frameworkStrokes = frameworkStrokes;
    painter.vectorised = vectorised;
    const auto text = makeArtTextOutlines (rig.frame, juce::Font (13.0f));
    painter.paint (g, picture, juce::AffineTransform::scale (scale), rig.frame, art, &text);
    return picture;
}
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly),
        db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         (size_t)(a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}
// A second of a 220 Hz tone swelling three times a second.
juce::AudioBuffer<float> swellingTone()
{
    juce::AudioBuffer<float> tone (2, 48000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const float t = (float)i / 48000.0f;
        const float v = (0.2f + 0.2f * std::sin (juce::MathConstants<float>::twoPi * 3.0f * t)) *
                        std::sin (juce::MathConstants<float>::twoPi * 220.0f * t);
        tone.setSample (0, i, v);
        tone.setSample (1, i, v);
    }
    return tone;
}

// A rig whose seeds hold still and whose analyser hears the source.
void listenTo (qs::test::ArtFrameRig& rig, qs::test::RecordedArtSource& source)
{
    dynamic_cast<SoundTerrainMode&> (*rig.modes[12]).setRandomSeed (20240601);
    rig.analyser.setSampleRate (48000.0);
    rig.analyser.setSource (&source);
}

const juce::Rectangle<float> pagePlace (12.0f, 2.0f, 1429.0f, 937.0f);

juce::Image opaqueBackground (int scale = 1)
{
    juce::Image background (juce::Image::ARGB, 1453 * scale, 946 * scale, false, juce::SoftwareImageType());
    background.clear (background.getBounds(), juce::Colour (0xFF1B1E23));
    return background;
}

// One mode with its motion on, hearing the tone a little further each frame.
struct ModeFrames
{
    ModeFrames (const juce::AudioBuffer<float>& tone, int mode) : source (tone)
    {
        listenTo (rig, source);
        settings.mode = mode;
        settings.lineMotion = {1.0f, 0.5f, 0.5f, 0.3f, 0.0f, 0.5f};
    }
    bool step (int frame)
    {
        source.playTo (12000 + 1600 * frame);
        rig.input.level = rig.renderer.getFeatures().level;
        return rig.step (settings);
    }

    qs::test::ArtFrameRig rig{pagePlace, 20240601u};
    qs::test::RecordedArtSource source;
    ArtSettings settings;
};

// The worker's two pictures, painted in turn over one background by one painter, in its format.
struct WorkerPictures
{
    explicit WorkerPictures (const juce::Image& from) : background (from) {}
    // Frame n into the picture not shown, at the pixel scale; it is then next(), the other shown().
    void paint (const ArtFrame& frame, int n, float scale = 1.0f)
    {
        index = n % 2;
        auto& target = pictures[index];
        if (target.isNull())
            target = juce::Image (background.getFormat(), background.getWidth(), background.getHeight(), true,
                                  juce::SoftwareImageType());
        const auto text = makeArtTextOutlines (frame, juce::Font (13.0f));
        const auto toPicture = juce::AffineTransform::scale (scale);
        painter.startPicture (background, target);
        juce::Graphics g (target);
        g.addTransform (toPicture);
        painter.paint (g, target, toPicture, frame, juce::Colour (0xFF40A0E6), &text);
    }
    const juce::Image& next() const { return pictures[index]; }
    const juce::Image& shown() const { return pictures[1 - index]; }

    juce::Image background;
    ArtFramePainter painter;
    juce::Image pictures[2];
    int index = 0;
};
} // namespace

// Every mode's third frame, moved and thickened by its motion, in the worker's opaque pictures
// (an art colour whose channels differ, so that a channel put in the wrong place shows) and over
// nothing, at scales 1 and 2: the painter leaves the ink where the framework leaves it.
TEST (ArtFramePainter, EveryModeDrawsTheFrameworkPicture)
{
    const juce::Rectangle<float> page (12.0f, 2.0f, 1429.0f, 937.0f);
    const auto tone = swellingTone();
    struct Target
    {
        const char* name;
        juce::Image::PixelFormat format;
        juce::Colour background, art;
    };
    const Target targets[] = {
        {"opaque", juce::Image::RGB, juce::Colour (0xFF1B1E23), juce::Colour (0xFFE6A040)},
        {"window's own", juce::Image::ARGB, juce::Colour (0xFF1B1E23), juce::Colour (0xFF40A0E6)},
        {"over nothing", juce::Image::ARGB, juce::Colours::transparentBlack, juce::Colours::white},
    };
    for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
        for (const float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE (getArtModeDisplayName (mode) + " at " + juce::String (scale));
            qs::test::ArtFrameRig rig (page, 20240601u);
            rig.input.renderScale = scale;
            qs::test::RecordedArtSource source (tone);
            listenTo (rig, source);
            ArtSettings settings;
            settings.mode = mode;
            settings.lineMotion = {1.0f, 0.5f, 0.5f, 0.3f, 0.0f, 0.5f}; // moved, turned, thicker
            for (int frame = 0; frame < 3; ++frame)
            {
                source.playTo (12000 + 1600 * frame);
                rig.input.level = rig.renderer.getFeatures().level;
                ASSERT_TRUE (rig.step (settings));
            }
            for (const auto& target : targets)
            {
                SCOPED_TRACE (target.name);
                const auto reference =
                    drawPicture (rig, target.format, target.background, target.art, scale, true);
                const auto drawn =
                    drawPicture (rig, target.format, target.background, target.art, scale, false);
                const auto d = qs::test::compareInk (reference, drawn, target.background);
                EXPECT_GT (d.inked, 1000);
                // Lines of one layer that pass within a pixel of each other take the brighter
                // one's share there rather than the two together.
                EXPECT_NEAR (d.inkRatio(), 1.0, 0.06);
                EXPECT_LT (d.meanOnInk, 5.0);
                EXPECT_LT (d.overSixteen, d.inked / 10);
                if (artVectorFormRuns())
                {
                    EXPECT_TRUE (samePixels (drawn, drawPicture (rig, target.format, target.background,
                                                                 target.art, scale, false, false)))
                        << "the plain form";
                }
            }
        }
}

// Frames drawn one after another into the same picture, each started from the background by the
// painter (only the tiles the last frame inked copied back, in the blend where it blends there),
// against each frame drawn over a whole copy of the background: the same pixels, for every mode
// (strokes, fills, text and images), in the wide and plain blends, over a background of the
// picture's format and of another, of one colour (its tiles filled rather than copied) or of many.
TEST (ArtFramePainter, PictureStartedFromTheLastFrameIsTheWholeCopy)
{
    const auto tone = swellingTone();
    struct Form
    {
        const char* name;
        juce::Image::PixelFormat picture, background;
        bool vectorised, shaded;
        bool renewed = false; // a new background of another colour from the third frame on
    };
    const Form forms[] = {
        {"window's own", juce::Image::ARGB, juce::Image::ARGB, true, false},
        {"plain blend", juce::Image::ARGB, juce::Image::ARGB, false, false},
        {"shaded background", juce::Image::ARGB, juce::Image::ARGB, true, true},
        {"opaque", juce::Image::RGB, juce::Image::RGB, true, false},
        {"opaque background", juce::Image::ARGB, juce::Image::RGB, true, false},
        {"new background", juce::Image::ARGB, juce::Image::ARGB, true, false, true},
        {"new opaque background", juce::Image::RGB, juce::Image::RGB, true, false, true},
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.name);
        juce::Image background (form.background, 1453, 946, false, juce::SoftwareImageType());
        background.clear (background.getBounds(), juce::Colour (0xFF1B1E23));
        if (form.shaded)
        {
            // A gradient over part of the page, and a few single pixels apart from their tiles.
            juce::Graphics g (background);
            g.setGradientFill ({juce::Colour (0xFF303844), 200.0f, 100.0f, juce::Colour (0xFF101214), 900.0f,
                                700.0f, false});
            g.fillRect (200, 100, 700, 600);
            for (int i = 0; i < 40; ++i)
                background.setPixelAt (37 * i + 5, 23 * i + 3, juce::Colour (0xFF1B1E24));
        }
        juce::Image renewed (form.background, 1453, 946, false, juce::SoftwareImageType());
        renewed.clear (renewed.getBounds(), juce::Colour (0xFF2A3340));
        for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
        {
            SCOPED_TRACE (getArtModeDisplayName (mode));
            ModeFrames frames (tone, mode);
            auto& rig = frames.rig;
            ArtFramePainter kept;
            kept.vectorised = form.vectorised;
            juce::Image picture (form.picture, 1453, 946, true, juce::SoftwareImageType());
            for (int frame = 0; frame < 4; ++frame)
            {
                SCOPED_TRACE (frame);
                ASSERT_TRUE (frames.step (frame));
                const auto text = makeArtTextOutlines (rig.frame, juce::Font (13.0f));
                const auto draw = [&] (ArtFramePainter& painter, juce::Image& target)
                {
                    painter.startPicture (form.renewed && frame >= 2 ? renewed : background, target);
                    juce::Graphics g (target);
                    painter.paint (g, target, {}, rig.frame, juce::Colour (0xFF40A0E6), &text);
                };
                draw (kept, picture);
                ArtFramePainter fresh;
                fresh.vectorised = form.vectorised;
                juce::Image whole (form.picture, 1453, 946, true, juce::SoftwareImageType());
                draw (fresh, whole);
                EXPECT_TRUE (samePixels (picture, whole));
            }
        }
    }
}

// A picture started from the last frame and completed before other drawing holds the background
// everywhere, as a whole copy would; the frame's paint over it is the whole copy's.
TEST (ArtFramePainter, CompletedStartIsTheBackground)
{
    const auto tone = swellingTone();
    const auto background = opaqueBackground();
    qs::test::ArtFrameRig rig (pagePlace, 20240601u);
    qs::test::RecordedArtSource source (tone);
    listenTo (rig, source);
    ArtSettings settings;
    ArtFramePainter painter;
    juce::Image picture (juce::Image::ARGB, 1453, 946, true, juce::SoftwareImageType());
    for (int frame = 0; frame < 2; ++frame)
    {
        source.playTo (12000 + 1600 * frame);
        rig.input.level = rig.renderer.getFeatures().level;
        ASSERT_TRUE (rig.step (settings));
        painter.startPicture (background, picture);
        juce::Graphics g (picture);
        painter.paint (g, picture, {}, rig.frame, juce::Colour (0xFF40A0E6), nullptr);
    }
    painter.startPicture (background, picture);
    painter.completeStart (picture);
    EXPECT_TRUE (samePixels (picture, background));
    juce::Image whole (juce::Image::ARGB, 1453, 946, true, juce::SoftwareImageType());
    ArtFramePainter fresh;
    fresh.startPicture (background, whole);
    {
        juce::Graphics g (picture), h (whole);
        painter.paint (g, picture, {}, rig.frame, juce::Colour (0xFF40A0E6), nullptr);
        fresh.paint (h, whole, {}, rig.frame, juce::Colour (0xFF40A0E6), nullptr);
    }
    EXPECT_TRUE (samePixels (picture, whole));
}

// The worker's two pictures painted in turn: where the painter bounds their compare by the tiles
// either inked, every mode's changed area is the one a whole compare finds. Pictures it cannot
// vouch for are not bounded.
TEST (ArtFramePainter, InkedTilesBoundTheCompareOfTwoPaintedPictures)
{
    const auto tone = swellingTone();
    const auto background = opaqueBackground();
    const auto areaOf = [] (const juce::RectangleList<int>& list)
    {
        long long area = 0;
        for (const auto& r : list)
            area += (long long)r.getWidth() * r.getHeight();
        return area;
    };
    int boundedFrames = 0;
    for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
    {
        SCOPED_TRACE (getArtModeDisplayName (mode));
        ModeFrames frames (tone, mode);
        auto& rig = frames.rig;
        WorkerPictures pictures (background);
        for (int frame = 0; frame < 5; ++frame)
        {
            SCOPED_TRACE (frame);
            ASSERT_TRUE (frames.step (frame));
            pictures.paint (rig.frame, frame);
            const auto &back = pictures.next(), &shown = pictures.shown();
            PossibleChanges possible;
            const bool bounded = pictures.painter.findPossibleChanges (shown, back, possible);
            // Modes that draw pictures or many fills are not vouched for; thin lines are.
            if (mode == 0) // Flow Lines
            {
                EXPECT_EQ (bounded, frame > 0);
            }
            boundedFrames += bounded ? 1 : 0;
            if (!bounded)
                continue;
            const auto whole = findChangedArea (shown, back);
            const auto within = findChangedArea (shown, back, 32, 1024, &possible);
            EXPECT_EQ (areaOf (within), areaOf (whole));
            juce::RectangleList<int> left (whole);
            left.subtract (within);
            EXPECT_TRUE (left.isEmpty());
        }
    }
    EXPECT_GE (boundedFrames, 4 * ArtMode::kNumModes / 2) << "most modes' frames bounded";

    ArtFramePainter painter;
    juce::Image a (juce::Image::ARGB, 64, 48, true, juce::SoftwareImageType());
    juce::Image b (juce::Image::ARGB, 64, 48, true, juce::SoftwareImageType());
    juce::Image otherBackground (juce::Image::ARGB, 64, 48, false, juce::SoftwareImageType());
    juce::Image smallBackground (juce::Image::ARGB, 64, 48, false, juce::SoftwareImageType());
    smallBackground.clear (smallBackground.getBounds(), juce::Colour (0xFF1B1E23));
    otherBackground.clear (otherBackground.getBounds(), juce::Colour (0xFF1B1E23));
    const auto paintOver = [&] (const juce::Image& from, juce::Image& picture)
    {
        painter.startPicture (from, picture);
        juce::Graphics g (picture);
        painter.paint (g, picture, {}, ArtFrame(), juce::Colour (0xFF40A0E6), nullptr);
    };
    PossibleChanges possible;
    paintOver (smallBackground, a);
    paintOver (smallBackground, b);
    EXPECT_TRUE (painter.findPossibleChanges (a, b, possible)) << "both painted over one background";
    EXPECT_FALSE (painter.findPossibleChanges (a, a, possible)) << "one picture";
    paintOver (otherBackground, b);
    EXPECT_FALSE (painter.findPossibleChanges (a, b, possible)) << "another background";
    paintOver (smallBackground, b);
    painter.drawnElsewhere (b);
    EXPECT_FALSE (painter.findPossibleChanges (a, b, possible)) << "drawn into elsewhere";
    paintOver (smallBackground, b);
    painter.startPicture (smallBackground, b);
    EXPECT_FALSE (painter.findPossibleChanges (a, b, possible)) << "started, not yet painted";
    juce::Image stranger (juce::Image::ARGB, 64, 48, true, juce::SoftwareImageType());
    EXPECT_FALSE (painter.findPossibleChanges (a, stranger, possible)) << "not painted by it";
}

// The worker's two pictures painted in turn, every mode at both pixel scales: every pixel in which
// a frame's picture differs from the one shown before it lies in the area the painter reports for
// it, whether that area came from the tiles inked (no compare) or from a compare.
TEST (ArtFramePainter, ChangedAreaHoldsEveryChangedPixel)
{
    const auto tone = swellingTone();
    struct Case
    {
        int scale, rectangles;
    };
    const Case cases[] = {{1, 6}, {2, 6}, {1, 1024}};
    for (const auto& c : cases)
    {
        const auto background = opaqueBackground (c.scale);
        int fromInkedTiles = 0;
        for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
        {
            SCOPED_TRACE (getArtModeDisplayName (mode) + " at " + juce::String (c.scale) + ", " +
                          juce::String (c.rectangles) + " rectangles");
            ModeFrames frames (tone, mode);
            auto& rig = frames.rig;
            rig.input.renderScale = (float)c.scale;
            WorkerPictures pictures (background);
            for (int frame = 0; frame < 4; ++frame)
            {
                SCOPED_TRACE (frame);
                ASSERT_TRUE (frames.step (frame));
                pictures.paint (rig.frame, frame, (float)c.scale);
                const auto &back = pictures.next(), &shown = pictures.shown();
                auto& painter = pictures.painter;
                PossibleChanges scratch;
                fromInkedTiles += frame > 0 && painter.findPossibleChanges (shown, back, scratch) ? 1 : 0;
                const auto area = painter.findChangedArea (shown, back, c.rectangles, scratch);
                EXPECT_LE (area.getNumRectangles(), c.rectangles);
                if (frame == 0)
                    continue; // the shown picture is still empty
                const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly),
                    b (back, juce::Image::BitmapData::readOnly);
                int outside = 0, changed = 0;
                juce::Point<int> firstOutside;
                for (int y = 0; y < back.getHeight(); ++y)
                {
                    const auto* p = reinterpret_cast<const juce::uint32*> (a.getLinePointer (y));
                    const auto* q = reinterpret_cast<const juce::uint32*> (b.getLinePointer (y));
                    for (int x = 0; x < back.getWidth(); ++x)
                        if (p[x] != q[x])
                        {
                            ++changed;
                            if (!area.containsPoint ({x, y}) && outside++ == 0)
                                firstOutside = {x, y};
                        }
                }
                EXPECT_EQ (outside, 0)
                    << "first at " << firstOutside.toString() << " of " << changed << " changed";
                EXPECT_TRUE (changed == 0 || !area.isEmpty());
            }
        }
        EXPECT_GE (fromInkedTiles, 3 * ArtMode::kNumModes / 2) << "most modes' areas from the tiles inked";
    }
}

namespace
{
// What a frame's layers are drawn by in the painter.
enum class LayerKind
{
    strokeRaster,
    fillRaster,
    trailRaster,
    framework
};

LayerKind kindOf (const ArtFrame& frame, const ArtLayer& layer, float scale)
{
    const float width = scale * frame.getStrokeWidthScale() * layer.width;
    if (layer.isImage() || layer.isText())
        return LayerKind::framework;
    if (layer.filled)
        return LayerKind::fillRaster;
    if (layer.linesCross)
        return ArtTrailRaster::suits (width) ? LayerKind::trailRaster : LayerKind::framework;
    return ArtStrokeRaster::suits (width) ? LayerKind::strokeRaster : LayerKind::framework;
}

// The frame painted by a painter of its own into a picture started from the background.
juce::Image paintAlone (const ArtFrame& frame, const juce::Image& background, float scale)
{
    ArtFramePainter painter;
    juce::Image picture (background.getFormat(), background.getWidth(), background.getHeight(), true,
                         juce::SoftwareImageType());
    painter.startPicture (background, picture);
    juce::Graphics g (picture);
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto text = makeArtTextOutlines (frame, juce::Font (13.0f));
    painter.paint (g, picture, juce::AffineTransform::scale (scale), frame, juce::Colour (0xFF40A0E6), &text);
    return picture;
}

// A pixel of an RGB or ARGB picture's row.
juce::uint32 pixelAt (const juce::uint8* row, int x, int stride) noexcept
{
    const auto* p = row + x * stride;
    return stride == 4 ? *reinterpret_cast<const juce::uint32*> (p)
                       : (juce::uint32)p[0] | (juce::uint32)p[1] << 8 | (juce::uint32)p[2] << 16;
}
} // namespace

// Panels in front of the page hide some of the picture's tiles: with that area given, the
// worker's pictures are, outside the hidden tiles, the very pixels drawn without it, and hold the
// background inside them, also where an earlier picture had inked a tile now hidden and where a
// tile hidden before is uncovered again. The changed area still holds every changed pixel. Every
// mode at the pixel scales 1 and 2, a few at 1.5 (where the page's pixels do not fall on whole
// tiles) and in RGB pictures (the worker's on an RGB window). Each kind of layer drawn alone
// inks some of the tiles hidden: each kind's hiding is seen.
TEST (ArtFramePainter, HiddenTilesHoldTheBackgroundAndTheRestIsTheSamePicture)
{
    const auto tone = swellingTone();
    // Three panels of a page and one across the right edge, on no tile's bounds.
    juce::RectangleList<int> panels;
    for (const auto& r :
         {juce::Rectangle<int> (27, 41, 430, 403), juce::Rectangle<int> (470, 41, 430, 403),
          juce::Rectangle<int> (27, 457, 873, 301), juce::Rectangle<int> (1203, 305, 400, 330)})
        panels.addWithoutMerging (r);
    struct Row
    {
        float scale;
        juce::Image::PixelFormat format;
        int modeStep; // every mode, or every third
    };
    const Row rows[] = {{1.0f, juce::Image::ARGB, 1},
                        {2.0f, juce::Image::ARGB, 1},
                        {1.5f, juce::Image::ARGB, 3},
                        {1.0f, juce::Image::RGB, 3}};
    std::map<LayerKind, long long> hiddenInk; // pixels a kind's layers alone ink in hidden tiles
    for (const auto& row : rows)
    {
        const float scale = row.scale;
        juce::Image background (row.format, juce::roundToInt (1453.0f * scale),
                                juce::roundToInt (946.0f * scale), false, juce::SoftwareImageType());
        background.clear (background.getBounds(), juce::Colour (0xFF1B1E23));
        const int w = background.getWidth(), h = background.getHeight();
        const juce::Image::BitmapData bare (background, juce::Image::BitmapData::readOnly);
        const int stride = bare.pixelStride;
        for (int mode = 0; mode < ArtMode::kNumModes; mode += row.modeStep)
        {
            SCOPED_TRACE (getArtModeDisplayName (mode) + " at " + juce::String (scale) +
                          (row.format == juce::Image::RGB ? " RGB" : " ARGB"));
            ModeFrames frames (tone, mode);
            frames.rig.input.renderScale = scale;
            WorkerPictures pictures (background);
            for (int frame = 0; frame < 7; ++frame)
            {
                SCOPED_TRACE (frame);
                ASSERT_TRUE (frames.step (frame));
                // Uncovered, covered for three frames (each picture inked before), uncovered again.
                const bool covering = frame >= 2 && frame <= 4;
                pictures.painter.setCoveredArea (covering ? panels : juce::RectangleList<int>(), scale);
                pictures.paint (frames.rig.frame, frame, scale);
                const auto& hidden = pictures.painter.getHiddenTiles();
                if (covering)
                {
                    ASSERT_TRUE (hidden.fits (w, h));
                    ASSERT_TRUE (hidden.any());
                }
                const auto inHidden = [&] (int x, int y)
                {
                    return covering && hidden.at ((y / ArtTileQueue::tileHeight) * hidden.getColumns() +
                                                  x / ArtTileQueue::tileWidth);
                };
                const auto whole = paintAlone (frames.rig.frame, background, scale);
                const juce::Image::BitmapData drawn (pictures.next(), juce::Image::BitmapData::readOnly),
                    reference (whole, juce::Image::BitmapData::readOnly);
                int wrong = 0, hiddenPixels = 0;
                juce::Point<int> firstWrong;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        const bool under = inHidden (x, y);
                        hiddenPixels += under ? 1 : 0;
                        const auto p = pixelAt (drawn.getLinePointer (y), x, stride);
                        if (p != pixelAt ((under ? bare : reference).getLinePointer (y), x, stride) &&
                            wrong++ == 0)
                            firstWrong = {x, y};
                    }
                EXPECT_EQ (wrong, 0) << "first at " << firstWrong.toString();
                if (covering)
                {
                    EXPECT_GT (hiddenPixels, w * h / 3) << "all but the tiles on the panels' edges";
                }
                if (frame == 2)
                {
                    std::map<LayerKind, ArtFrame> alone;
                    for (const auto& layer : frames.rig.frame.layers)
                    {
                        const auto kind = kindOf (frames.rig.frame, layer, scale);
                        if (alone.count (kind) == 0)
                        {
                            alone[kind] = frames.rig.frame;
                            alone[kind].layers.clear();
                        }
                        alone[kind].layers.push_back (layer);
                    }
                    for (const auto& [kind, only] : alone)
                    {
                        const auto picture = paintAlone (only, background, scale);
                        const juce::Image::BitmapData ink (picture, juce::Image::BitmapData::readOnly);
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x)
                                hiddenInk[kind] +=
                                    inHidden (x, y) && pixelAt (ink.getLinePointer (y), x, stride) !=
                                                           pixelAt (bare.getLinePointer (y), x, stride);
                    }
                }
                if (frame == 0)
                    continue;
                PossibleChanges scratch;
                const auto area =
                    pictures.painter.findChangedArea (pictures.shown(), pictures.next(), 6, scratch);
                const juce::Image::BitmapData shown (pictures.shown(), juce::Image::BitmapData::readOnly);
                int outside = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        outside += pixelAt (shown.getLinePointer (y), x, stride) !=
                                               pixelAt (drawn.getLinePointer (y), x, stride) &&
                                           !area.containsPoint ({x, y})
                                       ? 1
                                       : 0;
                EXPECT_EQ (outside, 0) << "changed pixels outside the changed area";
            }
        }
    }
    for (const auto kind :
         {LayerKind::strokeRaster, LayerKind::fillRaster, LayerKind::trailRaster, LayerKind::framework})
        EXPECT_GT (hiddenInk[kind], 1000) << "layers of kind " << (int)kind << " drawn alone had ink to hide";
}
