/*
 * Draws a regular lattice of marks whose size follows the noise field, as ellipses or as short
 * strokes along the field's gradient. For each lattice point on a free part of the page, render
 * turns the field value into a tone from 0 to 1, lets a moving diagonal band raise it, and derives
 * size and opacity bin from it. The marks of one bin share a path, and the bins go to the layers
 * together at the end.
 */
#include "gui/art/HalftoneMode.h"

#include "gui/art/FlowField.h"

#include <cmath>

namespace qs::gui
{
void HalftoneMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& h = settings.halo;
    list.add (0, "Halftone", "Spacing", "Spacing").bind (h.spacing).range (5, 80, 0.5);
    list.add (0, nullptr, "Dot Min", "DotMin").bind (h.dotMin).range (0, 12, 0.1);
    list.add (0, nullptr, "Dot Max", "DotMax").bind (h.dotMax).range (0, 12, 0.1);
    list.add (0, nullptr, "Contrast", "Contrast").bind (h.contrast);
    list.add (0, nullptr, "Jitter", "Jitter").bind (h.jitter);
    list.add (0, nullptr, "Dash", "Dash").bind (h.dash).range (0, 24, 0.5);
    list.addFieldShape (h.field);
    list.addFieldAnimation (h.field);
    list.add (1, nullptr, "Sweep Speed", "SweepSpeed").bind (h.sweepSpeed);
    list.add (1, nullptr, "Sweep Width", "SweepWidth").bind (h.sweepWidth);
    list.addAudioReactivity (h.field);
    list.add (1, nullptr, "Swell", "AudioSwell").bind (h.audioSwell);
}

void HalftoneMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    itemCount = 0;
    const auto& frame = context.frame;
    const auto& h = frame.settings.halo;
    const float x0 = frame.x, y0 = frame.y, w = frame.width, hh = frame.height;
    if (w <= 0.0f || hh <= 0.0f)
        return;
    // The lower limit also guards the divisions by the spacing below.
    const float e = juce::jlimit (5.0f, 80.0f, h.spacing);
    const bool sweep = h.sweepSpeed > 0.001f;
    const float phase = sweep ? std::fmod (h.sweepSpeed * frame.time, 1.0f) : 0.0f;
    const bool dashes = h.dash > 0.5f;
    const auto motion = computeFieldMotion (frame, h.field);
    ArtToneBins bins (8, h.field.opacityMin * motion.opacityFactor, h.field.opacityMax * motion.opacityFactor,
                      h.field.widthMin * motion.thicknessFactor, h.field.widthMax * motion.thicknessFactor,
                      1.0f, 1.0f, !dashes);
    const float swell = 1.0f + 1.5f * h.audioSwell * motion.drive;
    // Contrast stretches the tone about its middle: at 0.5 the factor is 4, so a field value of
    // 0.6 becomes 0.1 * 4 + 0.5 = 0.9.
    const float k = 1.0f + 6.0f * juce::jlimit (0.0f, 1.0f, h.contrast);
    int count = 0;
    const int rows = (int)(hh / e) + 1, columns = (int)(w / e) + 1;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j)
        {
            float x = x0 + (float)j * e, y = y0 + (float)i * e;
            if (!context.grid.contains (x, y))
                continue;
            float m = juce::jlimit (
                0.0f, 1.0f, (fieldValueAt (context.noise, frame, h.field, motion, x, y) - 0.5f) * k + 0.5f);
            if (sweep && h.sweepWidth > 0.001f)
            {
                // Distance from the band along the page's diagonal, wrapped so that the band
                // leaves one corner as it enters the other. At 0.95 with phase 0.05 the difference
                // 0.9 wraps to 0.1; a width of 0.2 then gives 0.5, and the tone grows by half.
                float q = std::abs (((x - x0) / w + (y - y0) / hh) * 0.5f - phase);
                q = std::max (1.0f - std::min (q, 1.0f - q) / h.sweepWidth, 0.0f);
                m = std::min ((1.0f + q) * m, 1.0f);
            }
            const float r = (h.dotMin + (h.dotMax - h.dotMin) * m) * swell;
            if (r <= 0.05f)
                continue;
            juce::Point<float> g;
            // The gradient is taken before jitter moves the point, and only when something uses
            // it.
            if (h.jitter > 0.001f || dashes)
                g = fieldGradient (context.noise, frame, h.field, motion, x, y);
            if (h.jitter > 0.001f)
            {
                x += h.jitter * g.x * e * 0.5f;
                y += h.jitter * g.y * e * 0.5f;
            }
            // Tone 0.6 falls in bin value 4/8; the cap at 7 keeps a full tone of 1 in the last of
            // the eight bins.
            auto& bin = bins.binFor (juce::jlimit (0.0f, 7.0f, std::trunc (8.0f * m)) / 8.0f);
            if (dashes)
            {
                // Half the stroke's length: it runs from 40 percent of the dash setting at tone 0
                // to all of it at tone 1, before the gradient scales it.
                const float v = (0.4f + 0.6f * m) * h.dash * 0.5f;
                bin.path.startNewSubPath (x - v * g.x, y - v * g.y);
                bin.path.lineTo (x + v * g.x, y + v * g.y);
            }
            else
                bin.path.addEllipse (x - r, y - r, 2 * r, 2 * r);
            ++count;
        }
    bins.flushTo (layers);
    // Counted locally and published once, so a reader sees zero or a finished count, not a partial
    // one.
    itemCount = count;
}
} // namespace qs::gui
