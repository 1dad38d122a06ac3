/*
 * Turns parameter values and settings into the moving state of an art frame, has the chosen mode
 * draw its layers, and paints the result. The tick writes positions, clocks, dt and settings into
 * an ArtFrameInput; renderFrame reads that input and fills an ArtFrame; the paint functions only
 * read what they are given. A tick has to come before the render that uses its input, since dt and
 * settings are set there. Smoothing state lives in the clock and the renderer, so one of each must
 * be kept from frame to frame.
 */
#include "gui/art/ArtFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::gui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Fixed weight of parameter i in sum k, from -1 to 1, so that a given set of values gives the same
// signature each time. Parameter 0 has weight sin (0) = 0 in sum 0, so it does not move targetX.
float weight (int k, int i)
{
    const double fi = i;
    switch (k)
    {
    case 0:
        return (float)std::sin (0.13 * fi);
    case 1:
        return (float)std::sin (0.17 * fi + 1.7);
    case 2:
        return (float)std::cos (0.11 * fi + 3.1);
    case 3:
        return (float)std::sin (0.19 * fi + 4.8);
    case 4:
        return (float)std::cos (0.23 * fi + 6.2);
    default:
        return (float)std::sin (0.07 * fi + 7.9);
    }
}

// Wraps by subtraction, which keeps the remainder: 999.9 plus 0.3 becomes about 0.2.
void advanceClock (float& clock, float amount)
{
    clock += amount;
    while (clock > 1000.0f)
        clock -= 1000.0f;
}
} // namespace

// Reduces the values to six weighted sums, derives targets from them and eases the frame's fields
// towards those targets. The same clock and frame belong together, since the eased values are held
// in the frame.
void ArtFrameClock::tick (ArtFrameInput& f, double interval, const std::vector<float>& values,
                          const ArtSettings& s)
{
    const bool first = !ticked;
    if (first)
        interval = 0.05;
    const int n = (int)values.size();
    if (weights.size() != (size_t)n * 6)
    {
        weights.resize ((size_t)n * 6);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 6; ++k)
                weights[(size_t)(i * 6 + k)] = weight (k, i);
    }
    // Compared as bytes, so that a value that is not a number still counts as unchanged.
    if (first || summedValues.size() != values.size() ||
        (!values.empty() &&
         std::memcmp (summedValues.data(), values.data(), values.size() * sizeof (float)) != 0))
    {
        std::fill (std::begin (sums), std::end (sums), 0.0f);
        summedMean = summedSquare = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const float v = values[(size_t)i];
            for (int k = 0; k < 6; ++k)
                sums[k] += weights[(size_t)(i * 6 + k)] * v;
            summedMean += v;
            summedSquare += (double)v * v;
        }
        summedValues = values;
    }
    // Scaled in a copy: the stored sums stay raw, because the next tick reuses them if the values
    // are unchanged.
    float S[6];
    std::copy (std::begin (sums), std::end (sums), S);
    const double mean = summedMean, square = summedSquare;
    const float norm = n > 0 ? 1.0f / std::sqrt ((float)n) : 1.0f;
    for (auto& sum : S)
        sum *= norm;
    // Folds an unbounded sum into 0 to 1: a sum of 0 gives 0.5, 0.5 gives 1, and 1.5 gives 0.
    for (int k = 0; k < 6; ++k)
        f.rawSignature[k] = juce::jlimit (0.0f, 1.0f, 0.5f + 0.5f * std::sin (pi * S[k]));
    // The mean and the root mean square, 0 without parameters: values 0 and 1 give 0.5 and about
    // 0.71.
    f.rawSignature[6] = n > 0 ? juce::jlimit (0.0f, 1.0f, (float)(mean / n)) : 0.0f;
    f.rawSignature[7] = n > 0 ? juce::jlimit (0.0f, 1.0f, (float)std::sqrt (square / n)) : 0.0f;

    f.targetX = 600.0f * S[0] * s.positionInfluence + s.baseOffsetX;
    f.targetY = 600.0f * S[1] * s.positionInfluence + s.baseOffsetY;
    // A sum of 0 gives exactly baseScale at any influence; a sum of 1 at full influence gives 1.65
    // times it.
    const float zoomTarget =
        (((0.35f + 0.65f * (S[2] + 1.0f)) - 1.0f) * s.scaleInfluence + 1.0f) * s.baseScale;
    const float rotationTarget = 2.0f * S[3] * s.rotationInfluence + s.baseRotation * pi / 180.0f;
    const float spreadTarget = 0.15f + 0.6f * (S[4] + 1.0f), detailTarget = 0.5f + 0.45f * (S[5] + 1.0f);

    // Makes the easing independent of the tick rate: 0.04 s covers 4% of the distance, 0.08 s
    // covers 1 - 0.96 * 0.96 = 7.84%, as two short ticks would. An interval of zero or less eases
    // like one of 0.04 s.
    double ratio = interval / 0.04;
    if (interval <= 0.0 || std::abs (interval - 0.04) < 0.000001)
        ratio = 1.0;
    // The first tick lands on the targets, so nothing glides in from the defaults.
    const float a = first ? 1.0f : (float)(1.0 - std::pow (0.96, ratio));
    const auto follow = [a] (float& value, float target) { value += (target - value) * a; };
    follow (f.offsetX, f.targetX);
    follow (f.offsetY, f.targetY);
    follow (f.zoom, zoomTarget);
    follow (f.rotation, rotationTarget);
    follow (f.fieldSpread, spreadTarget);
    follow (f.fieldDetail, detailTarget);
    for (int k = 0; k < 8; ++k)
        follow (f.signature[k], f.rawSignature[k]);
    f.cosRotation = std::cos (f.rotation);
    f.sinRotation = std::sin (f.rotation);
    advanceClock (f.time, 0.45f * (float)interval);
    advanceClock (f.slowTime, 0.18f * (float)interval);

    // Changes with each 0.01 of f.time, which runs at 0.45 per second, so the hashed pivots of
    // modes 3 and 4 jump about 45 times a second at most. The offset of 1000 gives y a hash input
    // of its own.
    const int seed = (int)(100.0f * f.time);
    switch (s.pivotMode)
    {
    case 0:
        f.pivotX = f.pivotY = 0.0f;
        break;
    case 2:
        f.pivotX = f.x + s.pivotX;
        f.pivotY = f.y + s.pivotY;
        break;
    case 3:
        f.pivotX = f.x + hashToUnit ((std::uint32_t)seed) * f.width;
        f.pivotY = f.y + hashToUnit ((std::uint32_t) (seed + 1000)) * f.height;
        break;
    case 4:
        f.pivotX = hashToUnit ((std::uint32_t)seed) * 1920.0f;
        f.pivotY = hashToUnit ((std::uint32_t) (seed + 1000)) * 1080.0f;
        break;
    default:
        f.pivotX = f.x + f.width * 0.5f;
        f.pivotY = f.y + f.height * 0.5f;
        break;
    }
    // Limited for the renderer's use only; the clocks above have advanced by the unlimited
    // interval.
    f.dt = (float)juce::jlimit (0.001, 0.5, interval);
    ++f.frameCounter;
    f.settings = s;
    ticked = true;
}

bool ArtFrameRenderer::renderFrame (const ArtFrameInput& input, ArtModeSet& modes, const FlowNoise& noise,
                                    ArtAudioAnalyser& analyser, ArtFrame& out)
{
    // An empty mode set also returns here, before any state changes, and the index limit below
    // relies on there being at least one mode.
    if (input.width <= 0.0f || input.height <= 0.0f || modes.empty())
        return false;
    computeArtAudioFeatures (analyser, input.dt, input.settings.audioAnalysis, features);
    grid.build (input.freeRectangles, input.getBounds(), input.coverageKnown);

    const int index = juce::jlimit (0, (int)modes.size() - 1, input.settings.mode);
    auto& mode = *modes[(size_t)index];
    // Compared before the last values are overwritten. The limited index is used, so going from
    // one out-of-range mode to another does not reset, nor does moving the page without resizing
    // it.
    const bool reset =
        !rendered || index != lastMode || input.width != lastWidth || input.height != lastHeight;
    rendered = true;
    lastMode = index;
    lastWidth = input.width;
    lastHeight = input.height;
    notes = ArtNoteList();

    const auto started = juce::Time::getMillisecondCounterHiRes();
    out.layers.clear();
    const ArtRenderContext context{input, features, noise, grid, reset, notes};
    mode.render (context, out.layers);
    // Counted before the finish receives the layers.
    out.layerCount = (int)out.layers.size();

    // Rises fast and falls slowly: with dt 0.04 a rise covers about 74% of the distance, a fall
    // about 15%. Runs for modes without motion too, so the level is current when the mode changes.
    const float target = juce::jlimit (0.0f, 1.0f, features.level);
    const float tau = target > smoothedLevel ? 0.03f : 0.25f;
    smoothedLevel += (target - smoothedLevel) * (1.0f - std::exp (-input.dt / tau));

    auto settingsCopy = input.settings;
    // Set back each time, as the caller may pass the same frame again and a mode without motion
    // changes none of these.
    out.transform = {};
    out.scaleFactor = out.thicknessFactor = out.opacityFactor = 1.0f;
    out.lineScale = std::isfinite (input.uiScale) && input.uiScale > 0.0f ? input.uiScale : 1.0f;
    if (const auto* motion = mode.getMotion (settingsCopy))
    {
        const float A = motion->amount, m = smoothedLevel * A;
        // Pulse dims the quiet parts, so it must apply at level 0 too: amount 1 and pulse 0.5 give
        // 0.5 in silence and 1 at full level.
        out.opacityFactor = 1.0f - A * motion->pulse + smoothedLevel * A * motion->pulse;
        if (m > 0.0f)
        {
            // Scale and turn share the visible area's centre, so they do not shift it; the move
            // comes last. With m 0.5 and factors of 1 the scale is 1.2 and the thickness 2.
            const auto centre = grid.getVisibleBounds().getCentre();
            out.scaleFactor = 1.0f + 0.4f * m * motion->scale;
            out.transform =
                juce::AffineTransform::scale (out.scaleFactor, out.scaleFactor, centre.x, centre.y)
                    .rotated (0.4f * m * motion->rotate, centre.x, centre.y)
                    .translated (60.0f * m * motion->move * 0.87f, 60.0f * m * motion->move * 0.5f);
            out.thicknessFactor = 1.0f + 2.0f * m * motion->thickness;
        }
    }

    // After the motion, because getStrokeWidthScale reads the scale and thickness set above.
    finish.apply (out.layers, input.finish, features, input.dt, input.getBounds(), input.renderScale,
                  juce::Colour (input.artColour), juce::Colour (input.backgroundColour),
                  out.getStrokeWidthScale());
    out.renderMs = juce::Time::getMillisecondCounterHiRes() - started;
    return true;
}

juce::GlyphArrangement arrangeArtText (const ArtLayer& layer, const juce::Font& font)
{
    // Laid out at the origin first, then moved into the area as a whole.
    juce::GlyphArrangement line;
    line.addLineOfText (font.withHeight (juce::jlimit (0.1f, 10000.0f, layer.fontHeight)), layer.text, 0.0f,
                        0.0f);
    const auto area = layer.textArea;
    line.justifyGlyphs (0, line.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                        juce::Justification (layer.justification));
    return line;
}

void paintArtFrame (juce::Graphics& g, const ArtFrame& frame, juce::Colour artColour, const juce::Font& font)
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (frame.transform);
    // Already divided by the frame's scale, which the transform applies again to strokes:
    // thickness 2 at scale 1.2 still paints twice as wide.
    const float widthScale = frame.getStrokeWidthScale();
    for (const auto& layer : frame.layers)
    {
        g.setColour (artColour.withAlpha (juce::jlimit (0.0f, 1.0f, layer.opacity * frame.opacityFactor)));
        if (layer.isText())
        {
            arrangeArtText (layer, font).draw (g);
            continue;
        }
        drawArtLayer (g, layer, widthScale);
    }
}

void paintNoiseOverlay (juce::Graphics& g, const ArtFrameInput& frame, const FlowNoise& noise)
{
    const int kind = frame.settings.noiseVisualization;
    if (kind < 1 || kind > 3 || frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    // Fills sample densely, 240 by 135 cells on a 1920 by 1080 page; the lines need room to be
    // told apart.
    const float step = kind == 1 ? 25.0f : 8.0f;
    const float lineScale = std::isfinite (frame.uiScale) && frame.uiScale > 0.0f ? frame.uiScale : 1.0f;
    const auto colour = juce::Colour (frame.artColour);
    const FlowAngleField field (noise, frame);
    for (float y = frame.y; y < frame.y + frame.height; y += step)
        for (float x = frame.x; x < frame.x + frame.width; x += step)
        {
            if (kind == 2)
            {
                const float v =
                    noise.sample ((unsigned)frame.settings.noiseType, x * 0.01f, y * 0.01f, noise.seeds[0]);
                g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, v) * 0.35f));
                g.fillRect (x, y, step, step);
                continue;
            }
            const float a = field.angleAt (x, y, 4, false);
            if (kind == 1)
            {
                g.setColour (colour.withAlpha (0.35f));
                // Lines are 20 long on a grid of 25, centred on their sample, so neighbours do not
                // touch.
                const float half = step * 0.4f;
                g.drawLine (x - std::cos (a) * half, y - std::sin (a) * half, x + std::cos (a) * half,
                            y + std::sin (a) * half, lineScale);
            }
            else
            {
                // fmod keeps the sign of the angle: -pi / 2 gives -0.25, which is moved up to
                // 0.75.
                float hue = std::fmod (a / (2.0f * pi), 1.0f);
                if (hue < 0)
                    hue += 1.0f;
                g.setColour (juce::Colour::fromHSV (hue, 0.6f, 0.8f, 0.3f));
                g.fillRect (x, y, step, step);
            }
        }
}
} // namespace qs::gui
