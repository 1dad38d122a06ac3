/*
 * Draws level lines of an animated noise field, one path for each visible level. A frame turns the
 * settings and the sound level into a warped sampling function, fills a grid from it, optionally
 * blurs the grid, measures the range of values and traces the levels spread about its middle. On a
 * partly free page a mask limits sampling to cells near the free region. The grid arrays are
 * members, so their storage is reused from frame to frame, and the grid's figures go into atomics
 * that the noun text reads.
 */
#include "gui/art/ContoursMode.h"

#include "gui/art/FlowField.h"

#include <cmath>

namespace qs::gui
{
juce::String ContoursMode::getItemNounPlural() const
{
    return "Grid " + juce::String (sampleColumns.load()) + "x" + juce::String (sampleRows.load()) + " @" +
           juce::String (cellSizeRead.load()) + "px x " + juce::String (levelCount.load()) + " lv, cells";
}

void ContoursMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings;
    // Cleared before the size check, so an empty page reports no cells instead of the last frame's
    // count.
    itemCount = 0;
    const float x0 = frame.x, y0 = frame.y, w = frame.width, h = frame.height;
    if (w <= 0.0f || h <= 0.0f)
        return;
    const float cx = x0 + w * 0.5f, cy = y0 + h * 0.5f, tau = frame.time, L = frame.level;
    // The cell size ends up between 2 and 64 px; a setting of 1 or less becomes 2.
    const int c = s.isolineResolution > 64 ? 64 : (s.isolineResolution <= 1 ? 2 : s.isolineResolution);
    // Two extra samples carry the grid past the far edge. With w = 100 and c = 8 that is 12 + 2 =
    // 14 samples, so 13 cells covering 104 px.
    const int C = (int)(w / (float)c) + 2, R = (int)(h / (float)c) + 2;
    const int K = juce::jlimit (1, 64, s.isolineCount);
    sampleColumns = C;
    sampleRows = R;
    cellSizeRead = c;
    levelCount = K;

    // The sound terms below are multiples of this product, so in silence just the clock and the
    // plain settings move the field.
    const float a = L * s.isolineAudioReactivity;
    const float theta = tau * s.isolineRotateSpeed * 0.05f + a * s.isolineAudioRotate * 0.6f;
    const float drift = a * s.isolineAudioMove * 200.0f + tau * s.isolineMoveSpeed * 30.0f;
    const float A = (a * s.isolineAudioRipple + s.isolineRippleStrength) * 12.0f;
    const float morph = tau * s.isolineMorphSpeed * 0.15f + a * s.isolineAudioMorph * 0.5f;
    const float scale = 1.0f + a * s.isolineAudioBreathing * 0.5f;
    const int octaves = juce::jlimit (1, 8, s.isolineOctaves);
    const float cosT = std::cos (theta), sinT = std::sin (theta);

    // Gives the field value at a page position: the point is turned about the page centre, pushed
    // by the ripple, shifted by the drift and then looked up in the noise.
    const auto valueAt = [&] (float px, float py)
    {
        const float dx = px - cx, dy = py - cy;
        float u = cx + dx * cosT - dy * sinT, v = cy + dx * sinT + dy * cosT;
        const float r = std::sqrt (dx * dx + dy * dy);
        // The test on r keeps the centre point itself from dividing by zero below.
        if (A > 0.001f && r > 0.001f)
        {
            const float push = A * std::sin (0.04f * r - s.isolineRippleSpeed * tau * 6.0f);
            u += dx / r * push;
            v += dy / r * push;
        }
        return fieldValue (context.noise, frame, u + 0.87f * drift, v + 0.5f * drift, scale, morph,
                           s.isolineNoiseScale, octaves);
    };

    const int cellColumns = C - 1, cellRows = R - 1, cellCount = cellColumns * cellRows;
    // Smoothing needs the full grid: the blur reads neighbours, and samples left out by the mask
    // hold 0, which would pull the values beside them toward zero.
    const bool unmasked = context.grid.allFree || s.isolineSmoothing > 0.001f;
    samples.assign ((size_t)(C * R), 0.0f);
    sampleMask.assign ((size_t)(C * R), unmasked ? 1 : 0);
    // One bit per cell, 32 to a word, rounded up, so 33 cells take two words.
    cellMask.assign ((size_t)((cellCount + 31) / 32), unmasked ? 0xFFFFFFFFu : 0u);
    int active = unmasked ? cellCount : 0;
    if (!unmasked)
        for (int j = 0; j < cellRows; ++j)
            for (int i = 0; i < cellColumns; ++i)
            {
                // The tested square is three cells wide and centred on the cell, so cells
                // bordering the free region are kept too.
                const juce::Rectangle<float> square (x0 + (float)((i - 1) * c), y0 + (float)((j - 1) * c),
                                                     (float)(3 * c), (float)(3 * c));
                if (!context.grid.intersects (square))
                    continue;
                // Cells are numbered with a stride of C - 1 but samples with a stride of C. Cell
                // 37 is bit 5 of word 1.
                const auto n = (std::uint32_t) (j * cellColumns + i);
                cellMask[n / 32] |= 1u << (n % 32);
                // Tracing a cell needs its four corners, so each of them is marked for sampling.
                sampleMask[(size_t)(j * C + i)] = sampleMask[(size_t)(j * C + i + 1)] = 1;
                sampleMask[(size_t)((j + 1) * C + i)] = sampleMask[(size_t)((j + 1) * C + i + 1)] = 1;
                ++active;
            }
    itemCount = active;

    for (int j = 0; j < R; ++j)
        for (int i = 0; i < C; ++i)
            if (sampleMask[(size_t)(j * C + i)] != 0)
                samples[(size_t)(j * C + i)] = valueAt (x0 + (float)(i * c), y0 + (float)(j * c));

    if (s.isolineSmoothing > 0.001f)
    {
        // A smoothing of 0.3 gives one pass, 0.5 gives two and 1 gives three.
        const int passes = 1 + (int)(2.0f * s.isolineSmoothing);
        smoothed.resize (samples.size());
        for (int pass = 0; pass < passes; ++pass)
        {
            for (int j = 0; j < R; ++j)
                for (int i = 0; i < C; ++i)
                {
                    float sum = 0;
                    int count = 0;
                    for (int dj = -1; dj <= 1; ++dj)
                        for (int di = -1; di <= 1; ++di)
                        {
                            const int ii = i + di, jj = j + dj;
                            // Border samples average just the neighbours that exist: four in a
                            // corner, six along an edge, nine inside. The sample itself counts, so
                            // count is at least 1.
                            if (ii >= 0 && jj >= 0 && ii < C && jj < R)
                            {
                                sum += samples[(size_t)(jj * C + ii)];
                                ++count;
                            }
                        }
                    smoothed[(size_t)(j * C + i)] = sum / (float)count;
                }
            // After the swap the newest result is in samples, however many passes run.
            std::swap (samples, smoothed);
        }
    }

    float lowest = 1.0e9f, highest = -1.0e9f;
    if (unmasked)
        for (float v : samples)
        {
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
        }
    else
    {
        // With a mask, the range comes from fresh samples about 64 px apart over the whole page.
        // The stored grid has zeros where it was not sampled, and the levels would jump as the
        // free region changed shape.
        const int n = std::max (1, 64 / c);
        for (int j = 0; j < R; j += n)
            for (int i = 0; i < C; i += n)
            {
                const float v = valueAt (x0 + (float)(i * c), y0 + (float)(j * c));
                lowest = std::min (lowest, v);
                highest = std::max (highest, v);
            }
    }
    // The floor keeps a flat field from giving a spread of zero.
    const float spread = std::max (highest - lowest, 0.0001f), centre = (highest + lowest) * 0.5f;
    // The first term keeps the outer lines inside the range. With K = 9 and a spread of 2 the
    // spacing is at most 0.2, so the levels reach 0.8 either side of the centre while the values
    // reach 1.
    const float spacing = std::min (spread / (float)(K + 1), s.isolineSpacing * spread);

    const bool wave = s.isolineWaveSpeed > 0.001f;
    const float phase = wave ? std::fmod (s.isolineWaveSpeed * tau, 1.0f) : 0.0f;
    // Dimming is strongest at middle levels: with reactivity and pulse at 1, a level of 0.5 gives
    // 0.75, while 0 and 1 both give 1.
    const float pulse = 1.0f - s.isolineAudioPulse * a + L * s.isolineAudioPulse * a;
    const float thickness = 1.0f + 2.0f * s.isolineAudioThickness * a;
    for (int k = 0; k < K; ++k)
    {
        const float m = K > 1 ? (float)k / (float)(K - 1) : 0.0f;
        // Centres the levels on zero: K = 5 gives -2, -1, 0, 1, 2.
        float e = (float)k - (float)(K - 1) * 0.5f;
        // The shift comes from a hash of the level number and the noise seed, so a line keeps its
        // offset from frame to frame instead of jittering.
        if (s.isolineUnevenness > 0.001f)
            e += (2.0f * hashToUnit (((std::uint32_t)k * 0x9E3779B1u) ^ context.noise.seeds[0]) - 1.0f) *
                 s.isolineUnevenness * 0.4f;
        const float level = centre + e * spacing;
        float o = (s.isolineOpacityMin + (s.isolineOpacityMax - s.isolineOpacityMin) * m) * pulse;
        float wd = (s.isolineWidthMin + (s.isolineWidthMax - s.isolineWidthMin) * m) * thickness;
        if (wave && s.isolineWaveWidth > 0.001f)
        {
            // Distance is measured round a loop, so the wave leaving one end enters at the other:
            // m = 0.95 and phase = 0.05 are 0.1 apart, not 0.9.
            float q = std::abs (m - phase);
            q = std::max (1.0f - std::min (q, 1.0f - q) / s.isolineWaveWidth, 0.0f);
            o = std::min ((1.0f + q) * o, 1.0f);
            wd *= 1.0f + 0.5f * q;
        }
        o = juce::jlimit (0.0f, 1.0f, o);
        // Lines too faint or thin to see are dropped before the cost of tracing them.
        if (o <= 0.002f || wd <= 0.001f)
            continue;
        // The path was moved into the layers for the previous level, so each level starts from a
        // new one.
        scratch = juce::Path();
        traceContour (samples.data(), C, R, (float)c, (float)c, {x0, y0}, level,
                      unmasked ? nullptr : cellMask.data(), scratch);
        addArtPath (layers, std::move (scratch), wd, o, false);
    }
}
} // namespace qs::gui
