/*
 * Declares the ridge settings as parameters and draws the ridgelines from them. For each row,
 * render samples the noise field from left to right, gathers the lifted points in a path, and
 * turns that path into an optional filled band and a stroke. Rows run from top to bottom, with
 * amplitude, opacity and width blended along that order. The path and noise cells are members
 * reused from row to row, so two renders of one object must not overlap.
 */
#include "gui/art/RidgelinesMode.h"

#include "gui/art/FlowField.h"

#include <cmath>

namespace qs::gui
{
void RidgelinesMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& r = settings.ridge;
    list.add (0, "Ridgelines", "Rows", "RowCount").bind (r.rowCount).range (2, 96, 1);
    list.add (0, nullptr, "Resolution", "Resolution").bind (r.resolution).range (2, 48, 1);
    list.add (0, nullptr, "Amplitude", "Amplitude").bind (r.amplitude).range (0, 300, 1);
    list.add (0, nullptr, "Depth Fade", "DepthFade").bind (r.depthFade);
    list.add (0, nullptr, "Fill", "Fill").bind (r.fill);
    list.addFieldShape (r.field);
    list.addFieldAnimation (r.field);
    list.addAudioReactivity (r.field);
    list.add (1, nullptr, "Crest", "AudioCrest").bind (r.audioCrest);
}

void RidgelinesMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    // Cleared first, so a page without area reports zero rows.
    itemCount = 0;
    const auto& frame = context.frame;
    const auto& rs = frame.settings.ridge;
    const float px = frame.x, py = frame.y, pw = frame.width, ph = frame.height;
    if (pw <= 0.0f || ph <= 0.0f)
        return;
    const auto m = computeFieldMotion (frame, rs.field);
    const int rows = juce::jlimit (2, 96, rs.rowCount);
    const float step = (float)juce::jlimit (2, 48, rs.resolution);
    const bool fillOn = rs.fill > 0.002f;
    // A band needs one unbroken outline to close, so with fill on the row is built whole, even
    // across cells that are not free.
    const bool joined = fillOn || context.grid.allFree;
    layers.reserve (layers.size() + (size_t)(fillOn ? 2 * rows : rows));
    const float rowHeight = ph / (float)(rows + 1);
    const float amp = (rs.audioCrest * m.drive * 1.5f + 1.0f) * rs.amplitude;
    const float fade = juce::jlimit (0.0f, 1.0f, rs.depthFade);
    const float cx = px + pw * 0.5f, cy = py + ph * 0.5f;
    const int octaves = juce::jlimit (1, 6, rs.field.octaves);

    for (int J = 0; J < rows; ++J)
    {
        const float t = (float)J / (float)(rows - 1);
        const float b = py + (float)(J + 1) * rowHeight;
        // With fade 0.5 and amp 100 the top row gets 50 and the bottom row 100.
        const float rowAmp = (1.0f - fade + fade * t) * amp;
        row.clear();
        bool first = true, penDown = false;
        juce::Point<float> previous;
        const auto point = [&] (float x)
        {
            const float dx = x - cx, dy = b - cy;
            const float u = dx * m.cosAngle - dy * m.sinAngle + cx + m.moveX;
            const float v = dx * m.sinAngle + dy * m.cosAngle + cy + m.moveY;
            const float n = fieldValue (context.noise, frame, u, v, m.breathingScale, m.morph,
                                        rs.field.noiseScale, octaves, &cells);
            // A field value of 0.5 leaves the point on the baseline; 0.75 with a rowAmp of 40
            // lifts it by 20, as y grows downwards.
            const juce::Point<float> p (x, b - (n - 0.5f) * 2.0f * rowAmp);
            if (joined)
            {
                if (first)
                    row.startNewSubPath (p);
                else
                    row.lineTo (p);
            }
            else if (!first)
            {
                if (context.grid.touchesSegment (previous.x, previous.y, p.x, p.y))
                {
                    // After a gap the pen restarts at the previous point, so the segment that
                    // touches a free cell again is drawn whole.
                    if (!penDown)
                        row.startNewSubPath (previous);
                    row.lineTo (p);
                    penDown = true;
                }
                else
                    penDown = false;
            }
            first = false;
            previous = p;
        };
        for (int k = 0; px + (float)k * step < px + pw; ++k)
            point (px + (float)k * step);
        // The loop stops short of the right edge, so this adds it once: width 100 at step 48 gives
        // 0, 48, 96 and 100.
        point (px + pw);

        const float o =
            (rs.field.opacityMin + (rs.field.opacityMax - rs.field.opacityMin) * t) * m.opacityFactor;
        const float w = (rs.field.widthMin + (rs.field.widthMax - rs.field.widthMin) * t) * m.thicknessFactor;
        if (fillOn && !row.isEmpty())
        {
            // A copy, because the sides and base that close the band must not appear in the stroke
            // below.
            juce::Path band (row);
            band.lineTo (px + pw, b + rowHeight);
            band.lineTo (px, b + rowHeight);
            band.closeSubPath();
            addArtPath (layers, std::move (band), w, juce::jlimit (0.0f, 1.0f, o * rs.fill * 0.5f), true);
        }
        juce::Path stroke (row);
        addArtPath (layers, std::move (stroke), w, o, false);
    }
    itemCount = rows;
}
} // namespace qs::gui
