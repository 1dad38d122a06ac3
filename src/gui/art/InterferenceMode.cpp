#include "gui/art/InterferenceMode.h"

#include "gui/art/ArtStrokeRaster.h"
#include "gui/art/FlowNoise.h"

#include <algorithm>
#include <cmath>

namespace qs::gui
{
namespace
{
std::uint32_t rotateLeft (std::uint32_t x, int bits) noexcept
{
    return (x << bits) | (x >> (32 - bits));
}

// An integer hash onto 0..1, so that every source keeps its own wobble from frame to frame.
float sourceRandom (std::uint32_t seed, std::uint32_t offset) noexcept
{
    std::uint32_t x = seed + offset;
    x ^= x >> ((x >> 28) + 4u);
    x *= 277803737u;
    x ^= x >> 22;
    return (float)((double)x / 4294967296.0);
}

void setBit (std::vector<std::uint32_t>& bits, int n) noexcept
{
    bits[(size_t)(n / 32)] |= 1u << (n % 32);
}
bool hasBit (const std::vector<std::uint32_t>& bits, int n) noexcept
{
    return (bits[(size_t)(n / 32)] & (1u << (n % 32))) != 0;
}

// fastSin with the nearest whole turn taken by adding and taking away 1.5 x 2^23 (no call, no
// branch), so that a loop of them runs in vectors: the same curve for the few thousand turns a
// tank's distances reach.
inline float sineOf (float a) noexcept
{
    constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
    constexpr float shift = 12582912.0f;
    a -= twoPi * ((a / twoPi + shift) - shift);
    const float y = (4.0f / pi) * a - (4.0f / (pi * pi)) * a * std::abs (a);
    return y + 0.225f * (y * std::abs (y) - y);
}

float pixelUnit (const ArtFrameInput& frame) noexcept
{
    return std::isfinite (frame.uiScale) && frame.uiScale > 0.0f ? juce::jlimit (0.25f, 4.0f, frame.uiScale)
                                                                 : 1.0f;
}
} // namespace

void InterferenceMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& s = settings.interference;
    const auto describe = [] (ArtParameter& p, const char* text) { p.description = text; };
    describe (
        list.add (0, "Tank", "Sources", "Sources").bind (s.sources).range (2, 16, 1),
        "Point sources radiating waves. Each owns a slice of the frequency axis, lowest at the centre.");
    describe (
        list.add (0, nullptr, "Wavelength Max", "WavelengthMax").bind (s.wavelengthMax).range (4, 400, 1),
        "Wavelength of the lowest band's source, in pixels.");
    describe (
        list.add (0, nullptr, "Wavelength Min", "WavelengthMin").bind (s.wavelengthMin).range (4, 200, 1),
        "Wavelength of the highest band's source. The spread between the two is what makes the fringes "
        "beat.");
    describe (list.add (0, nullptr, "Damping", "Damping").bind (s.damping),
              "How quickly a wave fades with distance from its source. 0 fills the tank with every wave.");
    describe (list.add (0, "Contours", "Levels", "ContourLevels").bind (s.contourLevels).range (1, 12, 1),
              "Iso-lines on each side of zero. Crests are drawn brightest, troughs a little dimmer.");
    describe (list.add (0, nullptr, "Resolution", "Resolution").bind (s.resolution).range (2, 24, 1),
              "Pixels per marching-squares cell. Lower is smoother and costs more.");
    describe (list.add (0, nullptr, "Line Width", "LineWidth").bind (s.lineWidth).range (0.2, 4, 0.05),
              "Stroke width of the outermost contours. Every other level is drawn a little thinner.");
    describe (list.add (0, nullptr, "Opacity Min", "OpacityMin").bind (s.opacityMin),
              "Opacity of the contour nearest zero.");
    describe (list.add (0, nullptr, "Opacity Max", "OpacityMax").bind (s.opacityMax),
              "Opacity of the highest contour, and of the source rings.");
    describe (list.add (0, nullptr, "Show Sources", "ShowSources").bind (s.showSources).range (0, 1, 1),
              "Draw a ring at each source, sized by its amplitude.");
    describe (list.add (1, "Motion", "Wave Speed", "PhaseSpeed").bind (s.phaseSpeed).range (0, 2, 0.01),
              "How fast the waves travel outward. The fringes between sources stay put; the waves move "
              "through them.");
    describe (list.add (1, nullptr, "Drift", "DriftSpeed").bind (s.driftSpeed),
              "How fast the sources wander. The fringes migrate with them.");
    describe (list.add (1, "Audio Reactivity", "Band Amplitude", "AudioAmplitude").bind (s.audioAmplitude),
              "How much a source's amplitude follows the energy in its band. With no analysis, the level "
              "drives every source.");
    describe (list.add (1, nullptr, "Silence Floor", "SilenceFloor").bind (s.silenceFloor),
              "Amplitude every source keeps when nothing is playing, so the tank still ripples.");
    describe (list.add (1, nullptr, "Onset Swell", "AudioOnset").bind (s.audioOnset),
              "An onset swells the source nearest the band it came from, then lets it settle.");
    list.addAudioMotion (s.motion, true, {});
}

void InterferenceMode::buildSources (const ArtRenderContext& context, int count, float cell,
                                     juce::Rectangle<float> view)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.interference;
    const auto& features = context.features;
    const float twoPi = juce::MathConstants<float>::twoPi, pi = juce::MathConstants<float>::pi;
    const float T = frame.time;
    const float* p = frame.signature;
    const float unit = pixelUnit (frame);
    const float wavelengthMin = juce::jlimit (4.0f, 200.0f, s.wavelengthMin) * unit;
    const float wavelengthMax = juce::jlimit (4.0f, 400.0f, s.wavelengthMax) * unit;
    const float dampingSetting = juce::jlimit (0.0f, 1.0f, s.damping);
    const float audioAmplitude = juce::jlimit (0.0f, 1.0f, s.audioAmplitude);
    const float silenceFloor = juce::jlimit (0.0f, 1.0f, s.silenceFloor);
    const float onsetAmount = juce::jlimit (0.0f, 1.0f, s.audioOnset);
    const float drift = T * juce::jlimit (0.0f, 1.0f, s.driftSpeed);
    const float phaseSpeed = juce::jlimit (0.0f, 2.0f, s.phaseSpeed);
    sources.resize ((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        auto& source = sources[(size_t)i];
        const float e = ((float)i + 0.5f) / (float)count;
        const float r = std::sqrt (e) * (p[1] * 0.35f + 0.55f);
        const float a = (float)i * 2.3999631f + p[0] * twoPi + r * (p[2] - 0.5f) * pi;
        const std::uint32_t g = rotateLeft (((std::uint32_t)i * 0x9E3779B1u) ^ 0x1F2E3D4Cu, 13) * 0xDEDC5689u;
        const float wobbleX =
            (sourceRandom (g, 0x32F9B4B9u) * 0.8f + 0.6f) * drift + sourceRandom (g, 0x5F8C2C6Eu) * twoPi;
        const float wobbleY =
            (sourceRandom (g, 0x8C1EA423u) * 0.8f + 0.6f) * drift + sourceRandom (g, 0xB8B11BD8u) * twoPi;
        source.x = view.getCentreX() + (fastSin (wobbleX) * 0.1f + std::cos (a) * r) * view.getWidth() * 0.5f;
        source.y =
            view.getCentreY() + (fastSin (wobbleY) * 0.1f + std::sin (a) * r) * view.getHeight() * 0.5f;
        const float lambda = juce::jmax (
            std::exp (std::log (wavelengthMax) + (std::log (wavelengthMin) - std::log (wavelengthMax)) * e),
            3.0f * cell);
        source.waveNumber = twoPi / lambda;
        source.damping = dampingSetting / lambda;
        source.phase = std::fmod (sourceRandom (g, 0xE543938Du) * twoPi + phaseSpeed * twoPi * T, twoPi);
        float energy;
        if (features.valid != 0)
        {
            const float position = e * 24.0f - 0.5f;
            const int low = juce::jlimit (0, 23, (int)std::floor (position));
            const int high = juce::jmin (low + 1, 23);
            const float frac = juce::jlimit (0.0f, 1.0f, position - (float)low);
            energy = features.bands[low] + (features.bands[high] - features.bands[low]) * frac;
        }
        else
            energy = features.level;
        source.amplitude = energy * audioAmplitude + silenceFloor;
        if (onsetAmount > 0.001f && features.onsetEnvelope > 0.001f)
        {
            const float q = (e - features.onsetCentroid) * (float)count;
            source.amplitude += std::exp (-q * q) * onsetAmount * 0.8f * features.onsetEnvelope;
        }
    }
}

int InterferenceMode::sampleField (float vx, float vy, float cell, int columns, int rows, bool masked)
{
    field.assign ((size_t)(columns * rows), 0.0f);
    int evaluated = 0;
    for (int i = 0; i < rows; ++i)
    {
        // The row's points from the first to the last one a drawn cell needs.
        int from = 0, to = columns;
        if (masked)
        {
            while (from < columns && !hasBit (sampleMask, i * columns + from))
                ++from;
            while (to > from && !hasBit (sampleMask, i * columns + to - 1))
                --to;
            for (int j = from; j < to; ++j)
                evaluated += hasBit (sampleMask, i * columns + j) ? 1 : 0;
        }
        else
            evaluated += columns;
        if (to <= from)
            continue;
        float* row = field.data() + (size_t)(i * columns);
        const float y = vy + (float)i * cell;
        // Source by source along the row, so that the points go through in vectors.
        for (const auto& source : sources)
        {
            const float dy = y - source.y, dy2 = dy * dy;
            const float sx = source.x, k = source.waveNumber, phase = source.phase;
            const float amplitude = source.amplitude, damping = source.damping;
            for (int j = from; j < to; ++j)
            {
                const float dx = vx + (float)j * cell - sx;
                const float d = std::sqrt (dx * dx + dy2);
                row[j] += sineOf (d * k - phase) * amplitude / (d * damping + 1.0f);
            }
        }
    }
    return evaluated;
}

void InterferenceMode::IsoLineTracer::addStraightened (const std::vector<juce::Point<float>>& line,
                                                       juce::Path& path) const
{
    path.startNewSubPath (line[0]);
    size_t start = 0;
    for (size_t end = 2; end <= line.size(); ++end)
    {
        const bool straight = end < line.size() && end - start <= 16 && straightness > 0.0f &&
                              staysStraight (&line[start], (int)(end - start), line[end], straightness);
        if (!straight)
        {
            path.lineTo (line[end - 1]);
            start = end - 1;
        }
    }
}

void InterferenceMode::IsoLineTracer::trace (const float* g, int columns, int rows, float cell,
                                             juce::Point<float> origin, const std::vector<float>& levels,
                                             const std::uint32_t* mask, std::vector<juce::Path>& paths)
{
    // A path the last frame left (one that did not show was not taken) starts empty.
    paths.resize (levels.size());
    for (auto& path : paths)
        path.clear();
    if (g == nullptr || columns < 2 || rows < 2 || levels.empty())
        return;
    // Each cell in the lists of the levels that cross it (a corner above the level, one at or
    // below it), in cell order: one pass over the cells for every level.
    cellsAt.resize (levels.size());
    for (auto& cells : cellsAt)
        cells.clear();
    const int cellColumns = columns - 1;
    // Each point's band, the number of levels below it: a cell's corners' least and greatest bands
    // bound the levels at or above its lowest corner and below its highest.
    bands.assign ((size_t)(columns * rows), 0);
    for (const float level : levels)
        for (size_t p = 0; p < bands.size(); ++p)
            bands[p] += level < g[p] ? 1 : 0;
    for (int i = 0; i < rows - 1; ++i)
        for (int j = 0; j < cellColumns; ++j)
        {
            const int n = i * cellColumns + j;
            if (mask != nullptr && (mask[n / 32] & (1u << (n % 32))) == 0)
                continue;
            const auto* corner = bands.data() + i * columns + j;
            const int a = corner[0], b = corner[1], c = corner[columns], d = corner[columns + 1];
            const int high = std::max (std::max (a, b), std::max (c, d));
            for (int level = std::min (std::min (a, b), std::min (c, d)); level < high; ++level)
                cellsAt[(size_t)level].push_back ({n, i});
        }
    for (size_t n = 0; n < levels.size(); ++n)
        traceLevel (g, columns, rows, cell, origin, levels[n], cellsAt[n], paths[n]);
}

void InterferenceMode::IsoLineTracer::traceLevel (const float* g, int columns, int rows, float cell,
                                                  juce::Point<float> origin, float level,
                                                  const std::vector<Cell>& cells, juce::Path& path)
{
    // Edges: the rows' horizontal ones, then the columns' vertical ones.
    const int cellColumns = columns - 1, horizontal = rows * cellColumns;
    const int edges = horizontal + (rows - 1) * columns;
    if ((int)edgeEnds.size() != edges)
        edgeEnds.assign ((size_t)edges, -1);
    // At most two segments a cell.
    segmentEdges.resize (4 * cells.size());
    segmentPoints.resize (4 * cells.size());
    partners.resize (4 * cells.size());
    int ends = 0;
    const auto crossing = [level] (float from, float to)
    {
        if (std::abs (to - from) < 0.000001f)
            return 0.5f;
        return juce::jlimit (0.0f, 1.0f, (level - from) / (to - from));
    };
    // A crossing's point from its edge's own corners, whichever cell finds it.
    const auto across = [&] (int row, int column, float from, float to)
    {
        const float x = origin.x + (float)column * cell;
        return juce::Point<float> (x + crossing (from, to) * cell, origin.y + (float)row * cell);
    };
    const auto down = [&] (int row, int column, float from, float to)
    {
        const float y = origin.y + (float)row * cell;
        return juce::Point<float> (origin.x + (float)column * cell, y + crossing (from, to) * cell);
    };
    // The first end on an edge waits there for the second, its partner, which takes its point.
    const auto addEnd = [this, &ends] (int edge, const auto& point)
    {
        const auto end = (size_t)ends++;
        const int waiting = edgeEnds[(size_t)edge];
        partners[end] = waiting;
        edgeEnds[(size_t)edge] = (int)end;
        segmentEdges[end] = edge;
        if (waiting >= 0)
        {
            partners[(size_t)waiting] = (int)end;
            segmentPoints[end] = segmentPoints[(size_t)waiting];
        }
        else
            segmentPoints[end] = point();
    };
    const auto join = [&addEnd] (int from, const auto& p, int to, const auto& q)
    {
        addEnd (from, p);
        addEnd (to, q);
    };
    for (const auto [n, i] : cells)
    {
        const int j = n - i * cellColumns;
        const float a = g[i * columns + j], b = g[i * columns + j + 1];
        const float c = g[(i + 1) * columns + j], d = g[(i + 1) * columns + j + 1];
        const int kind =
            (level < c ? 8 : 0) + (level < d ? 4 : 0) + (level < b ? 2 : 0) + (level < a ? 1 : 0);
        const int top = n, bottom = top + cellColumns;
        const int left = horizontal + i * columns + j, right = left + 1;
        const auto topPoint = [&] { return across (i, j, a, b); };
        const auto bottomPoint = [&] { return across (i + 1, j, c, d); };
        const auto leftPoint = [&] { return down (i, j, a, c); };
        const auto rightPoint = [&] { return down (i, j + 1, b, d); };
        switch (kind)
        {
        case 1:
        case 14:
            join (left, leftPoint, top, topPoint);
            break;
        case 2:
        case 13:
            join (top, topPoint, right, rightPoint);
            break;
        case 3:
        case 12:
            join (left, leftPoint, right, rightPoint);
            break;
        case 4:
        case 11:
            join (right, rightPoint, bottom, bottomPoint);
            break;
        case 6:
        case 9:
            join (top, topPoint, bottom, bottomPoint);
            break;
        case 7:
        case 8:
            join (left, leftPoint, bottom, bottomPoint);
            break;
        case 5:
        case 10: // saddles, split as the cell's mean says
            if ((level < (a + b + c + d) * 0.25f) == (kind == 5))
            {
                join (left, leftPoint, top, topPoint);
                join (right, rightPoint, bottom, bottomPoint);
            }
            else
            {
                join (left, leftPoint, bottom, bottomPoint);
                join (top, topPoint, right, rightPoint);
            }
            break;
        default:
            break;
        }
    }
    const int segments = ends / 2;
    done.assign ((size_t)segments, 0);
    path.preallocateSpace (3 * ends);
    // From end e on, the points of the line until it stops or comes round, added to points.
    const auto walk = [&] (int e, std::vector<juce::Point<float>>& points)
    {
        for (;;)
        {
            points.push_back (segmentPoints[(size_t)e]);
            const int next = partners[(size_t)e];
            if (next < 0 || done[(size_t)(next / 2)] != 0)
                return;
            done[(size_t)(next / 2)] = 1;
            e = next ^ 1;
        }
    };
    for (int s = 0; s < segments; ++s)
    {
        if (done[(size_t)s] != 0)
            continue;
        done[(size_t)s] = 1;
        behind.clear();
        walk (2 * s, behind);
        std::reverse (behind.begin(), behind.end());
        walk (2 * s + 1, behind);
        addStraightened (behind, path);
    }
    for (int e = 0; e < ends; ++e)
        edgeEnds[(size_t)segmentEdges[(size_t)e]] = -1;
}

void InterferenceMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.interference;
    const auto& grid = context.grid;
    const auto view = grid.getVisibleBounds();
    if (frame.width <= 0.0f || frame.height <= 0.0f || view.getWidth() <= 0.0f || view.getHeight() <= 0.0f)
    {
        itemCount = 0;
        return;
    }
    const int n = juce::jlimit (2, 16, s.sources);
    const int levels = juce::jlimit (1, 12, s.contourLevels);
    // Cells, wavelengths and rings are given at interface scale 1: a larger page shows the same
    // picture, not a finer one.
    const float unit = pixelUnit (frame);
    const float cell = (float)juce::jlimit (2, 24, s.resolution) * unit;
    buildSources (context, n, cell, view);

    const float vx = view.getX(), vy = view.getY();
    const int cols = (int)std::floor (view.getWidth() / cell),
              rows = (int)std::floor (view.getHeight() / cell);
    const int pointColumns = cols + 2, pointRows = rows + 2;
    const int cellColumns = cols + 1;
    const bool masked = !grid.allFree;
    if (masked)
    {
        cellMask.assign ((size_t)((cellColumns * (rows + 1) + 31) / 32), 0u);
        sampleMask.assign ((size_t)((pointColumns * pointRows + 31) / 32), 0u);
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= cols; ++j)
                if (grid.contains (vx + ((float)j + 0.5f) * cell, vy + ((float)i + 0.5f) * cell))
                {
                    setBit (cellMask, i * cellColumns + j);
                    for (int corner : {i * pointColumns + j, i * pointColumns + j + 1,
                                       (i + 1) * pointColumns + j, (i + 1) * pointColumns + j + 1})
                        setBit (sampleMask, corner);
                }
    }
    itemCount = sampleField (vx, vy, cell, pointColumns, pointRows, masked) * n;

    float G = 0.0f;
    for (const auto& source : sources)
        G = juce::jmax (G, source.amplitude);
    const float lineWidth = juce::jlimit (0.2f, 4.0f, s.lineWidth);
    const float opacityMin = juce::jlimit (0.0f, 1.0f, s.opacityMin);
    const float opacityMax = juce::jlimit (0.0f, 1.0f, s.opacityMax);
    // A tenth of a picture pixel: the stroke raster's own straightness is half that.
    const float pixels =
        std::isfinite (frame.renderScale) && frame.renderScale > 0.0f ? frame.renderScale : 1.0f;
    tracer.straightness = 0.1f / pixels;
    if (G > 0.0001f)
    {
        // Troughs from the lowest up, then crests.
        levelValues.resize ((size_t)(2 * levels));
        for (int j = 1; j <= levels; ++j)
        {
            const float level = (float)j * G * 0.8f / (float)levels;
            levelValues[(size_t)(levels - j)] = -level;
            levelValues[(size_t)(levels + j - 1)] = level;
        }
        tracer.trace (field.data(), pointColumns, pointRows, cell, {vx, vy}, levelValues,
                      masked ? cellMask.data() : nullptr, levelPaths);
        for (int j = 1; j <= levels; ++j)
        {
            const float width = j % 2 == 1 ? lineWidth : lineWidth * 0.65f;
            const float o = opacityMin + (opacityMax - opacityMin) *
                                             (levels < 2 ? 1.0f : (float)(j - 1) / (float)(levels - 1));
            addArtPath (layers, std::move (levelPaths[(size_t)(levels + j - 1)]), width,
                        juce::jlimit (0.0f, 1.0f, o), false);
            addArtPath (layers, std::move (levelPaths[(size_t)(levels - j)]), width,
                        juce::jlimit (0.0f, 1.0f, 0.85f * o), false);
        }
    }

    if (s.showSources)
    {
        juce::Path rings;
        for (const auto& source : sources)
            if (grid.contains (source.x, source.y))
            {
                const float r = (source.amplitude * 6.0f + 2.0f) * unit;
                rings.addEllipse (source.x - r, source.y - r, 2.0f * r, 2.0f * r);
            }
        addArtPath (layers, std::move (rings), lineWidth, opacityMax, false);
    }
}
} // namespace qs::gui
