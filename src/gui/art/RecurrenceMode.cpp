/*
 * Draws a recurrence plot: a dot wherever two moments of the signal resemble each other. Each
 * render resamples the waveform, or a synthetic tone when there are no valid features, scales it
 * by a smoothed RMS and compares every pair of short runs of points. Closeness goes into a table
 * of pairs that fades between calls, and that table, not the raw comparison, is what gets drawn.
 * Changing the window size or resetting clears the table and the RMS.
 */
#include "gui/art/RecurrenceMode.h"

#include <cmath>

namespace qs::gui
{
// The limits are repeated as clamps in render, so a range changed here must be changed there too.
void RecurrenceMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& r = settings.recurrence;
    const auto describe = [] (ArtParameter& p, const char* text) { p.description = text; };
    describe (list.add (0, "Plot", "Window Size", "WindowSize").bind (r.windowSize).range (32, 512, 1),
              "Points on each axis. The cost of the mode: pairs compared grow with its square.");
    describe (
        list.add (0, nullptr, "Hop", "Hop").bind (r.hop).range (1, 64, 1),
        "Samples between the points compared, so the window spans more time. Clamped so the window fits "
        "the analysed waveform.");
    describe (list.add (0, nullptr, "Embedding", "Embedding").bind (r.embedding).range (1, 6, 1),
              "Phase-space dimension: how many consecutive points make one moment. Higher separates the "
              "stripes of a tone from the near-misses of noise.");
    describe (list.add (0, nullptr, "Square", "Square").bind (r.square).range (0, 1, 1),
              "Keep the plot square inside the visible bounds, or stretch it to fill them.");
    describe (list.add (0, "Look", "Dot Size", "DotSize").bind (r.dotSize).range (0.5, 6, 0.1),
              "Pixels. Never smaller than a quarter of a cell, so a coarse plot stays blocky.");
    describe (list.add (0, nullptr, "Opacity Min", "OpacityMin").bind (r.opacityMin),
              "A pair that only just recurs.");
    describe (list.add (0, nullptr, "Opacity Max", "OpacityMax").bind (r.opacityMax),
              "A pair that is identical.");
    describe (list.add (0, nullptr, "Brightness Bins", "Bins").bind (r.bins).range (1, 8, 1),
              "Shading steps between the two opacities. One path each.");
    describe (list.add (1, "Motion", "Persistence", "Persistence").bind (r.persistence).range (0, 0.99, 0.01),
              "How much of the previous plot survives under the new one, per tick. The texture breathes "
              "instead of flickering.");
    describe (
        list.add (1, "Audio Reactivity", "Gain", "Gain").bind (r.gain).range (0.1, 8, 0.05),
        "Waveform gain before comparison, on top of the automatic level normalisation. Higher thins the "
        "plot, lower thickens it.");
    describe (list.add (1, nullptr, "Epsilon", "Epsilon").bind (r.epsilon).range (0.01, 1, 0.01),
              "Distance under which two moments count as the same, in units of the signal's RMS. Small is "
              "lace; large is fog.");
    list.addAudioMotion (r.motion, true, {});
}

void RecurrenceMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& r = frame.settings.recurrence;
    const auto& features = context.features;
    const auto& grid = context.grid;
    const int W = juce::jlimit (32, 512, r.windowSize);
    const int m = juce::jlimit (1, 6, r.embedding);
    const float epsilon = juce::jlimit (0.01f, 1.0f, r.epsilon);
    const float dt = juce::jmax (frame.dt, 0.0f);
    const float level = juce::jlimit (0.0f, 1.0f, features.level);
    const bool valid = features.valid != 0;

    // Only pairs with j > i are stored, since distance is symmetric. Row i has W - i - 1 entries:
    // for W = 4 the rows start at 0, 3 and 5, six values in all. Zeroing smoothedRms makes the
    // next level reading take effect at once.
    if (context.reset || W != windowSize)
    {
        windowSize = W;
        rowStart.resize ((size_t)W);
        int start = 0;
        for (int i = 0; i < W; ++i)
        {
            rowStart[(size_t)i] = start;
            start += W - i - 1;
        }
        pairs.assign ((size_t)(W * (W - 1) / 2), 0.0f);
        smoothedRms = 0.0f;
    }

    // Each of the W moments reads m consecutive points, so the last one needs m - 1 points past W.
    const int L = W + m - 1;
    series.resize ((size_t)L);
    if (valid)
    {
        // Cuts the hop until the window fits the 512 samples. With W = 128 and m = 3, L is 130, so
        // a hop of 8 becomes 3 and the points run from sample 124 to 511. When even a hop of 1 is
        // too long, the index clamp repeats the oldest sample.
        const int hop = juce::jlimit (1, 64, juce::jmin (511 / juce::jmax (L - 1, 1), r.hop));
        for (int i = 0; i < L; ++i)
            series[(size_t)i] = features.wave[juce::jlimit (0, 511, 511 - hop * (L - 1 - i))];
    }
    else
    {
        // Two sines with slowly drifting phases stand in for sound. The level term keeps at least
        // 0.05 of amplitude, so there is a pattern at level 0 as well.
        const float T = frame.time;
        const float* p = frame.signature;
        const float v = (std::sin (0.23f * T) * 0.12f + 1.0f) * (p[0] * 6.0f + 2.0f);
        for (int i = 0; i < L; ++i)
        {
            const float delta = juce::MathConstants<float>::twoPi * (float)i / (float)L;
            series[(size_t)i] =
                (std::sin ((p[1] * 1.2f + 1.4f) * v * delta - 0.6f * T) * (p[2] * 0.4f + 0.35f) +
                 std::sin (delta * v + 0.9f * T)) *
                (level * 0.95f + 0.05f);
        }
    }

    double sum = 0.0;
    for (float x : series)
        sum += (double)x * x;
    const float rms = (float)std::sqrt (sum / (double)L);
    // Seeds from the first reading, then follows rises in about 0.15 s and falls in about 1.5 s,
    // so a decaying note thins out gradually rather than being held at constant loudness.
    if (!(smoothedRms > 0.0f))
        smoothedRms = rms;
    smoothedRms += (1.0f - std::exp (-dt / (rms > smoothedRms ? 0.15f : 1.5f))) * (rms - smoothedRms);
    // Puts the series in units of its RMS, the unit epsilon is given in. The floor of 0.004 stops
    // near-silence from being amplified without limit.
    const float scale = juce::jlimit (0.1f, 8.0f, r.gain) / juce::jmax (smoothedRms, 0.004f);
    for (auto& x : series)
        x *= scale;

    float weight;
    if (valid)
    {
        const float x = juce::jlimit (0.0f, 1.0f, (rms - 0.002f) / 0.01f);
        weight = (3.0f - 2.0f * x) * x * x;
    }
    else
        weight = level * 0.65f + 0.35f;
    const float persistence = juce::jlimit (0.0f, 0.99f, r.persistence);
    // The exponent makes fading independent of frame rate: persistence is the share kept per 1/25
    // s, so 0.8 keeps 0.894 over 0.02 s. The branch also makes a persistence of 0 clear old values
    // when dt is 0, where pow would give 1.
    const float b = persistence > 0.001f ? std::pow (persistence, 25.0f * dt) : 0.0f;

    // Scaling by m keeps epsilon a per-point tolerance at any embedding. With epsilon 0.2 and m 3,
    // C is 0.12; a d2 of 0.03 is half the limiting distance and gives half of weight.
    const float C = epsilon * epsilon * (float)m, rootC = std::sqrt (C);
    for (int i = 0; i < W - 1; ++i)
    {
        // Shifted so that j indexes the row directly. For W = 4, row[3] of row 1 is element 3 - 2
        // + 3 = 4 of pairs.
        float* row = pairs.data() + rowStart[(size_t)i] - (i + 1);
        for (int j = i + 1; j < W; ++j)
        {
            float d2 = 0.0f;
            for (int k = 0; k < m; ++k)
            {
                const float d = series[(size_t)(i + k)] - series[(size_t)(j + k)];
                d2 += d * d;
            }
            float value = row[j] * b;
            if (d2 < C)
                value = juce::jmax (value, (1.0f - std::sqrt (d2) / rootC) * weight);
            // Taking the larger of old and new lets a match refresh a fading value without piling
            // up past weight.
            row[j] = value;
        }
    }
    // Counts pairs compared, not squares drawn, and is set before the bounds check because the
    // comparison has already run.
    itemCount = (W - 1) * W / 2;

    auto plot = grid.getVisibleBounds();
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
    {
        capped = false;
        return;
    }
    if (r.square)
    {
        const float side = juce::jmin (plot.getWidth(), plot.getHeight());
        plot = plot.withSizeKeepingCentre (side, side);
    }
    const float cellW = plot.getWidth() / (float)W, cellH = plot.getHeight() / (float)W;
    const float N = juce::jmax (juce::jmin (cellW, cellH) * 0.25f, juce::jlimit (0.5f, 6.0f, r.dotSize));
    const auto xAt = [&] (int k) { return plot.getX() + cellW * 0.5f + (float)k * cellW; };
    const auto yAt = [&] (int k) { return plot.getBottom() - cellH * 0.5f - (float)k * cellH; };
    const float opacityMin = juce::jlimit (0.0f, 1.0f, r.opacityMin);
    ArtToneBins bins (juce::jlimit (1, 8, r.bins), opacityMin, juce::jlimit (0.0f, 1.0f, r.opacityMax), N, N,
                      1.0f, 1.0f, true);
    int squares = 0;
    bool hitLimit = false;
    for (int i = 0; i < W - 1 && !hitLimit; ++i)
    {
        const float* row = pairs.data() + rowStart[(size_t)i] - (i + 1);
        for (int j = i + 1; j < W; ++j)
        {
            const float value = row[j];
            if (value < 0.02f)
                continue;
            auto& path = bins.binFor (value).path;
            // Draws each stored pair on both sides of the diagonal, as only half the matrix is
            // kept.
            for (const auto& [x, y] : {std::pair (xAt (i), yAt (j)), std::pair (xAt (j), yAt (i))})
                if (grid.contains (x, y))
                {
                    path.addRectangle (x - N * 0.5f, y - N * 0.5f, N, N);
                    ++squares;
                }
            // A window of 512 has 130816 pairs, up to two squares each, so the paths are cut off
            // at about 60000 squares. Rows are filled in order of i, so a capped plot lacks its
            // later rows.
            if (squares > 59999)
            {
                hitLimit = true;
                break;
            }
        }
    }
    capped = hitLimit;
    bins.flushTo (layers);

    // A moment compared with itself always matches, so the diagonal is not in pairs and is drawn
    // as one line, brightened by onsets.
    if (grid.touchesSegment (xAt (0), yAt (0), xAt (W - 1), yAt (W - 1)))
    {
        juce::Path diagonal;
        diagonal.startNewSubPath (xAt (0), yAt (0));
        diagonal.lineTo (xAt (W - 1), yAt (W - 1));
        const float onset = valid ? juce::jlimit (0.0f, 1.0f, features.onsetEnvelope) : 0.0f;
        addArtPath (layers, std::move (diagonal), 0.7f,
                    (onset * 0.4f + 0.6f) * juce::jmax (opacityMin, 0.04f), false);
    }
    if (grid.intersects (plot))
    {
        juce::Path outline;
        outline.addRectangle (plot);
        addArtPath (layers, std::move (outline), 0.6f, juce::jmax (opacityMin * 0.4f, 0.03f), false);
    }
}
} // namespace qs::gui
