/*
 * Draws a history of spectra as rows that recede toward a horizon. pushRow() turns the current
 * features into one row of heights and writes it to a ring buffer. render() sizes that buffer,
 * pushes rows on a clock of its own, then walks the rows from front to back. An occlusion line
 * holds the highest outline so far, and only the parts of a row above it become paths. The
 * fraction left on the clock slides the rows smoothly between two pushes.
 */
#include "gui/art/SpectralTerrainMode.h"

#include <cmath>

namespace qs::gui
{
// The explicit ranges given here match the clamps in render() and pushRow(); widening one here
// alone would have no effect on the picture.
void SpectralTerrainMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& t = settings.terrain;
    const auto describe = [] (ArtParameter& p, const char* text) { p.description = text; };
    describe (list.add (0, "Terrain", "Rows", "Rows").bind (t.rows).range (4, 120, 1),
              "How many spectra are kept: the depth of the landscape in frames.");
    describe (list.add (0, nullptr, "Columns", "Columns").bind (t.columns).range (16, 256, 1),
              "Points across each row, log-spaced from 40 Hz to 16 kHz.");
    describe (list.add (0, nullptr, "Height", "Height").bind (t.height),
              "Peak height as a fraction of the picture.");
    describe (list.add (0, nullptr, "Perspective", "Perspective").bind (t.perspective),
              "How much the far rows shrink and crowd toward the horizon.");
    describe (list.add (0, nullptr, "Horizon", "Horizon").bind (t.horizon),
              "Where the back row sits, as a fraction of the height from the top.");
    describe (list.add (0, nullptr, "Mirror", "Mirror").bind (t.mirror).range (0, 1, 1),
              "Fold the spectrum about the centre column, bass in the middle, like a pulsar plot.");
    describe (list.add (0, "Line", "Width Near", "LineWidthNear").bind (t.lineWidthNear).range (0.2, 4, 0.05),
              "Stroke width of the front row.");
    describe (list.add (0, nullptr, "Width Far", "LineWidthFar").bind (t.lineWidthFar).range (0.2, 4, 0.05),
              "Stroke width of the row on the horizon.");
    describe (list.add (0, nullptr, "Decay", "Decay").bind (t.decay),
              "How much a row fades as it recedes: 1 vanishes on the horizon, 0 never fades.");
    describe (list.add (0, nullptr, "Fill", "Fill").bind (t.fill),
              "Wash beneath each row, down to the row in front of it.");
    describe (list.add (1, "Motion", "Speed", "Speed").bind (t.speed).range (0.2, 3, 0.05),
              "How fast the history recedes, in rows per 40 ms.");
    describe (list.add (1, "Audio Reactivity", "Gain", "Gain").bind (t.gain).range (0.1, 4, 0.05),
              "Spectrum gain before it becomes height.");
    describe (list.add (1, nullptr, "Smoothing", "Smoothing").bind (t.smoothing),
              "Blur across the columns: 0 keeps every bin, 1 leaves only the broad shape.");
    list.addAudioMotion (t.motion, true, {});
}

// Box blur over 2 * radius + 1 columns. It reads from a copy, because values already blurred would
// otherwise feed into their neighbours.
void SpectralTerrainMode::smoothRow (int radius)
{
    const int n = (int)newRow.size();
    if (radius <= 0 || n < 3)
        return;
    smoothCopy = newRow;
    const float scale = 1.0f / (float)(2 * radius + 1);
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        // Past the ends the outer column repeats: at i = 0 with radius 1 the result is (2 * first
        // + second) / 3.
        for (int k = -radius; k <= radius; ++k)
            sum += smoothCopy[(size_t)juce::jlimit (0, n - 1, i + k)];
        newRow[(size_t)i] = sum * scale;
    }
}

// Builds a row in newRow by sampling, smoothing, boosting and tapering, then stores it. It needs
// the buffers that render() has sized.
void SpectralTerrainMode::pushRow (const ArtRenderContext& context)
{
    const auto& t = context.frame.settings.terrain;
    const auto& f = context.features;
    const int n = storedColumns;
    const float c = 1.0f / (float)juce::jmax (n - 1, 1);
    const float gain = juce::jlimit (0.1f, 4.0f, t.gain);
    const float level = juce::jlimit (0.0f, 1.0f, f.level);
    const float time = context.frame.time;
    const float* v = context.frame.signature;
    const float twoPi = juce::MathConstants<float>::twoPi;
    const float g = std::sin (twoPi * v[0] + 0.61f * time), h = std::cos (twoPi * v[1] + 0.37f * time);
    const float width1 = juce::jmax (0.06f * v[2] + 0.06f, 0.01f),
                width2 = juce::jmax (0.1f * level + 0.1f, 0.01f);
    for (int i = 0; i < n; ++i)
    {
        float d = (float)i * c;
        // Folds the row so that d is 0 at the centre and 1 at both ends.
        if (t.mirror)
            d = std::abs (2.0f * d - 1.0f);
        float value;
        if (f.valid != 0)
        {
            // Interpolates between neighbouring bins: d = 0.1 gives position 25.5, halfway between
            // bins 25 and 26.
            const float position = juce::jlimit (0.0f, 1.0f, d) * 255.0f;
            const int low = juce::jlimit (0, 255, (int)position);
            const int high = juce::jmin (low + 1, 255);
            const float frac = position - (float)low;
            value = gain * (f.spectrum[low] + (f.spectrum[high] - f.spectrum[low]) * frac);
        }
        else
        {
            // Without valid features a ripple and two drifting bumps stand in for the spectrum.
            // exp (-2.77 * 0.25) is about 0.5, so each width is the bump's full width at half its
            // height.
            const float a = (d - (0.32f * h + 0.5f)) / width1, b = (d - (0.28f * g + 0.5f)) / width2;
            const float bump1 = std::exp (-2.77f * a * a), bump2 = std::exp (-2.77f * b * b);
            value = ((0.5f * std::sin (17.0f * d + 1.3f * time) + 0.5f) * 0.035f * (level + 0.4f) +
                     (0.45f * bump1 + bump2) * level) *
                    gain;
        }
        newRow[(size_t)i] = juce::jlimit (0.0f, 1.0f, value);
    }
    const float s = juce::jlimit (0.0f, 1.0f, t.smoothing);
    // The radius grows with the square of the setting and with the column count: for 256 columns,
    // 0.5 gives 3 and 1 gives 13.
    smoothRow ((int)(s * s * 0.05f * (float)n + 0.5f));
    const float boost = 0.35f * juce::jlimit (0.0f, 1.0f, f.onsetEnvelope) + 1.0f;
    for (int i = 0; i < n; ++i)
    {
        const float edge = juce::jmin ((float)i * c, 1.0f - (float)i * c);
        // A cosine ramp over the outer 6 % at each side, with 0.5 at an edge distance of 0.03,
        // brings the row down to its baseline at both ends.
        const float taper =
            edge >= 0.06f ? 1.0f : 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * edge / 0.06f);
        // Clamped before the taper, so a boosted row still follows the ramp at its ends.
        newRow[(size_t)i] = juce::jlimit (0.0f, 1.0f, boost * newRow[(size_t)i]) * taper;
    }
    // Advances before writing, so writeIndex names the newest row; render() counts back from it.
    writeIndex = (writeIndex + 1) % storedRows;
    std::copy (newRow.begin(), newRow.end(), history.begin() + (std::ptrdiff_t)writeIndex * n);
    ++pushedRows;
}

// Updates the history and then adds up to two paths per row to the layers, a wash and a stroke.
void SpectralTerrainMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& t = frame.settings.terrain;
    const float bx = frame.x, by = frame.y, bw = frame.width, bh = frame.height;
    if (bw <= 0.0f || bh <= 0.0f)
    {
        itemCount = 0;
        return;
    }
    const int rows = juce::jlimit (4, 120, t.rows), columns = juce::jlimit (16, 256, t.columns);
    itemCount = rows * columns;
    // The buffer's layout depends on both counts, so a change of either drops the history. This
    // must run before pushRow(), which divides by storedRows.
    if (context.reset || rows != storedRows || columns != storedColumns || history.empty())
    {
        history.assign ((size_t)(rows * columns), 0.0f);
        writeIndex = 0;
        storedRows = rows;
        storedColumns = columns;
        for (auto* buffer : {&newRow, &smoothCopy, &occlusion, &xs, &ys})
            buffer->assign ((size_t)columns, 0.0f);
    }

    // Rows arrive on their own clock, at most four per frame.
    const float interval = 1.0f / (juce::jlimit (0.2f, 3.0f, t.speed) * 25.0f);
    // At speed 1 a row takes 40 ms, so a 16 ms frame adds 0.4. The upper limit keeps a long frame
    // from pushing a burst of rows.
    rowPhase += juce::jlimit (0.0f, 4.0f, juce::jmax (frame.dt, 0.0f) / interval);
    while (rowPhase >= 1.0f)
    {
        // Rows pushed in the same frame come from the same context and are alike.
        pushRow (context);
        rowPhase -= 1.0f;
    }
    const float J = rowPhase;

    const float K = by + 0.97f * bh;
    const float back = juce::jmin (K - 0.05f * bh, by + bh * juce::jlimit (0.0f, 1.0f, t.horizon));
    const float span = K - back;
    const auto& grid = context.grid;
    // Checked after the pushes, so the history keeps running while no free region is left to draw
    // in.
    if (!grid.intersects (frame.getBounds()))
        return;
    // Starting at the front baseline, the line lets the first row show wherever it rises.
    std::fill (occlusion.begin(), occlusion.end(), K);

    const float N = 2.5f * juce::jlimit (0.0f, 1.0f, t.perspective);
    const float heightShare = juce::jlimit (0.0f, 1.0f, t.height), decay = juce::jlimit (0.0f, 1.0f, t.decay);
    const float fill = juce::jlimit (0.0f, 1.0f, t.fill);
    const float nearWidth = juce::jlimit (0.2f, 4.0f, t.lineWidthNear);
    const float farWidth = juce::jlimit (0.2f, 4.0f, t.lineWidthFar);
    const float columnStep = 1.0f / (float)juce::jmax (columns - 1, 1);
    layers.reserve (layers.size() + (size_t)(fill > 0.002f ? rows * 2 : rows));

    for (int U = 0; U < rows; ++U)
    {
        // As J nears 1, a row nears the place that the next index has at J = 0. The push then
        // shifts the history by one row, and the motion shows no jump.
        const float V = ((float)U + J) / (float)rows;
        const float X = V * N + 1.0f;
        // V = 0 gives the front and V = 1 the back row for any N. With N = 2.5 the middle, V =
        // 0.5, already lies 0.5 * 3.5 / 2.25 = 0.78 of the way to the horizon.
        const float baseline = K - V * (N + 1.0f) / X * span;
        const float halfWidth = (bw * 0.5f) / X;
        const float peak = bh * heightShare / X;
        float o = 1.0f, R = 1.0f;
        // The newest row rises and fades in with the phase, and the last one fades out by it, so
        // neither appears or vanishes abruptly.
        if (U == 0)
            o = R = J;
        else if (U == rows - 1)
            R = 1.0f - J;
        // The remainder can be negative, hence the second step: writeIndex 1, U 3 and 10 rows give
        // -2, then 8.
        const int stored = ((writeIndex - U) % rows + rows) % rows;
        const float* values = history.data() + (size_t)stored * (size_t)columns;
        float top = baseline;
        for (int i = 0; i < columns; ++i)
        {
            xs[(size_t)i] = ((float)i * columnStep - 0.5f) * 2.0f * halfWidth + bx + bw * 0.5f;
            ys[(size_t)i] = baseline - peak * values[i] * o;
            top = juce::jmin (top, ys[(size_t)i]);
        }
        const float Y = (1.0f - V * decay) * R;
        const bool drawn = Y > 0.002f && grid.intersects (juce::Rectangle<float>::leftTopRightBottom (
                                             xs[0], top, xs[0] + 2.0f * halfWidth, baseline + 0.001f));
        if (drawn)
        {
            juce::Path stroke, wash;
            // Positive where the row stands more than 0.3 above the outlines in front of it; y
            // grows downward.
            const auto gap = [this] (int i) { return occlusion[(size_t)i] - ys[(size_t)i] - 0.3f; };
            // Finds where the gap passes zero between two columns: gaps of -1 and 3 give w = 0.25.
            const auto crossing = [&] (int a, int b)
            {
                const float va = gap (a), vb = gap (b);
                const float w = juce::jlimit (0.0f, 1.0f, -va / juce::jmax (vb - va, 0.000001f));
                return juce::Point<float> (xs[(size_t)a] + (xs[(size_t)b] - xs[(size_t)a]) * w,
                                           ys[(size_t)a] + (ys[(size_t)b] - ys[(size_t)a]) * w);
            };
            int i = 0;
            while (i < columns)
            {
                if (gap (i) <= 0.0f)
                {
                    ++i;
                    continue;
                }
                // Columns l to j - 1 form one visible run; a row cut by nearer peaks gives several
                // subpaths.
                const int l = i;
                while (i < columns && gap (i) > 0.0f)
                    ++i;
                const int j = i;
                // A run that stops inside the row ends at a computed crossing, so its line meets
                // the outline in front instead of breaking off at a column.
                const bool startCross = l > 0, endCross = j < columns;
                const auto start = startCross ? crossing (l - 1, l) : juce::Point<float> (xs[0], ys[0]);
                const auto end = endCross ? crossing (j - 1, j)
                                          : juce::Point<float> (xs[(size_t)(j - 1)], ys[(size_t)(j - 1)]);
                // A run is left out when neither the chord of its outline nor that of its lower
                // edge touches the grid. i already stands behind the run, so the loop goes on.
                if (!grid.touchesSegment (start.x, start.y, end.x, end.y) &&
                    !grid.touchesSegment (start.x, occlusion[(size_t)l], end.x, occlusion[(size_t)(j - 1)]))
                    continue;
                stroke.startNewSubPath (start);
                for (int m = l; m < j; ++m)
                    stroke.lineTo (xs[(size_t)m], ys[(size_t)m]);
                if (endCross)
                    stroke.lineTo (end);
                if (fill > 0.002f)
                {
                    wash.startNewSubPath (start);
                    for (int m = l; m < j; ++m)
                        wash.lineTo (xs[(size_t)m], ys[(size_t)m]);
                    if (endCross)
                        wash.lineTo (end);
                    // The wash returns along the occlusion line, which keeps it off the rows in
                    // front.
                    for (int m = j - 1; m >= l; --m)
                        wash.lineTo (xs[(size_t)m], occlusion[(size_t)m]);
                    if (startCross)
                        wash.lineTo (start);
                    wash.closeSubPath();
                }
            }
            // The wash enters the list before the stroke of the same row.
            if (pathHasSegments (wash))
                addArtPath (layers, std::move (wash), 0.0f, juce::jlimit (0.0f, 1.0f, Y * fill), true);
            if (pathHasSegments (stroke))
                addArtPath (layers, std::move (stroke), nearWidth + (farWidth - nearWidth) * V,
                            juce::jlimit (0.0f, 1.0f, Y), false);
        }
        // Done after drawing, since gap() needs the line as the nearer rows left it. Rows that
        // were not drawn raise it as well and still hide what lies behind them.
        for (int m = 0; m < columns; ++m)
            occlusion[(size_t)m] = juce::jmin (occlusion[(size_t)m], ys[(size_t)m]);
    }
}
} // namespace qs::gui
