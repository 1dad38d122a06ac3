/*
 * Iterates one of four two-dimensional chaotic maps and turns the orbit into a cloud of dots whose
 * opacity follows how often each grid cell is hit. Each frame, render bends the four coefficients
 * by drift, signal and parameter signature, runs the orbit afresh from a fixed start point, fits
 * it to the view, then appends an optional trail and the binned cells to the layers. Between
 * frames it carries the signal averages, the drift clock, the smoothed cloud bounds and the cell
 * counts, which are all zero again when a full render ends.
 */
#include "gui/art/AttractorMode.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// One map's numbers; the row index is the map type, so the rows, the cases in step and the choices
// list must keep the same order.
struct MapRow
{
    float startX, startY;
    // The limited raw value times scale plus offset gives the coefficient. Ikeda's fourth with raw
    // 0.5 becomes 0.5 * 1.5 + 8 = 8.75, and can't leave 6.5 to 9.5.
    float offsets[4], scales[4];
    // The first weighs the user's base coefficient, the second bounds the raw sum. With a third, a
    // base of 3 contributes 1.0, which already fills the limit of 1.
    float influence, limit;
};

const MapRow mapRows[4] = {
    {0.1f, 0.1f, {0, 0, 0, 0}, {1, 1, 1, 1}, 1.0f, 6.0f},
    {0.1f, 0.1f, {0, 0, 0, 0}, {1, 1, 1, 1}, 1.0f, 6.0f},
    {-0.72f, -0.64f, {0.89f, -0.595f, 1.98f, 0.485f}, {0.01f, 0.006f, 0.02f, 0.015f}, 1.0f / 3.0f, 1.0f},
    {0.5f, 0.5f, {0.86f, 0.0f, 0.15f, 8.0f}, {0.04f, 0.0f, 0.2f, 1.5f}, 1.0f / 3.0f, 1.0f},
};

// Advances the point by one iteration in place. Both new coordinates are worked out from the old
// pair before either is stored; writing x early would feed the new x into the y formula.
inline void step (int type, const float k[4], float& x, float& y) noexcept
{
    const float a = k[0], b = k[1], c = k[2], d = k[3];
    float nx, ny;
    switch (type)
    {
    case 0:
        nx = std::sin (a * y) + c * std::cos (a * x);
        ny = std::sin (b * x) + d * std::cos (b * y);
        break;
    case 1:
        nx = std::sin (a * y) - std::cos (b * x);
        ny = std::sin (c * x) - std::cos (d * y);
        break;
    case 2:
        nx = x * x - y * y + a * x + b * y;
        ny = 2.0f * x * y + c * x + d * y;
        break;
    default:
    {
        const float t = c - d / (1.0f + x * x + y * y);
        const float ct = std::cos (t), st = std::sin (t);
        nx = 1.0f + a * (x * ct - y * st);
        ny = a * (x * st + y * ct);
        break;
    }
    }
    x = nx;
    y = ny;
}
} // namespace

void AttractorMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& s = settings.attractor;
    // Returns the parameter it was given so that a call can go on to set further fields, as the
    // map's choices do.
    const auto describe = [] (ArtParameter& p, const char* text) -> ArtParameter&
    {
        p.description = text;
        return p;
    };
    describe (
        list.add (0, "Attractor", "Map", "Type").bind (s.type).range (0, 3, 1),
        "Which chaotic map is iterated. Clifford and de Jong take the coefficients as they are; Tinkerbell "
        "and Ikeda read them as a position inside the window where they stay chaotic.")
        .choices = {"Clifford", "de Jong", "Tinkerbell", "Ikeda"};
    // render clamps to this same range again, so a change to the limits has to be made in both
    // places.
    describe (list.add (0, nullptr, "Points", "Iterations").bind (s.iterations).range (500, 60000, 1),
              "Orbit points per frame. The main cost of this mode.");
    describe (list.add (0, nullptr, "Scale", "Scale").bind (s.scale).range (0.1, 2, 0.01),
              "Size of the cloud relative to the visible bounds.");
    describe (list.add (0, nullptr, "Rotate", "Rotate").bind (s.rotate).range (-180, 180, 1),
              "Rotation of the cloud, in degrees.");
    describe (list.add (0, nullptr, "Dot Size", "DotSize").bind (s.dotSize).range (0.3, 4, 0.1),
              "Size of one dot, in pixels. The density grid is twice this, so smaller dots cost more cells.");
    describe (list.add (0, nullptr, "Density Bins", "DensityBins").bind (s.densityBins).range (1, 12, 1),
              "Brightness levels between the sparse and the dense opacity. One path each.");
    describe (list.add (0, nullptr, "Opacity Min", "OpacityMin").bind (s.opacityMin),
              "Opacity of a cell hit once. Low keeps the filaments legible.");
    describe (list.add (0, nullptr, "Opacity Max", "OpacityMax").bind (s.opacityMax),
              "Opacity of the densest cell.");
    describe (
        list.add (0, nullptr, "Trail", "Trail").bind (s.trail),
        "Opacity of a polyline through the first few hundred orbit points, a hint of how the map jumps. "
        "0 = off.");
    describe (list.add (0, "Coefficients", "A", "CoefficientA").bind (s.coefficientA).range (-3, 3, 0.01),
              "Base coefficient. The parameter hash, the signal and the drift add to it.");
    describe (list.add (0, nullptr, "B", "CoefficientB").bind (s.coefficientB).range (-3, 3, 0.01),
              "Base coefficient. Not used by the Ikeda map.");
    describe (list.add (0, nullptr, "C", "CoefficientC").bind (s.coefficientC).range (-3, 3, 0.01),
              "Base coefficient.");
    describe (list.add (0, nullptr, "D", "CoefficientD").bind (s.coefficientD).range (-3, 3, 0.01),
              "Base coefficient.");
    describe (list.add (0, nullptr, "Param Influence", "ParamInfluence").bind (s.paramInfluence),
              "How far the plugin's parameters push the four coefficients off their base values.");
    describe (
        list.add (1, "Motion", "Drift Speed", "DriftSpeed").bind (s.driftSpeed),
        "The coefficients wander on slow sines of the clock, whether or not anything is playing. 0 holds "
        "them.");
    describe (
        list.add (1, "Audio Reactivity", "Bend", "AudioBend").bind (s.audioBend),
        "How far the signal bends the coefficients: low, mid and high band energy and the level, each "
        "relative to its recent average, so a change in the music folds the cloud and it settles back.");
    list.addAudioMotion (s.motion, true, {});
}

void AttractorMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.attractor;
    const auto& features = context.features;
    const auto& grid = context.grid;
    // Held to half a second so that a long gap between frames can't make the averages, the clock
    // or the bounds leap; the averages then move at most 18 percent of the way.
    const float dt = juce::jlimit (0.0f, 0.5f, frame.dt);
    const int type = juce::jlimit (0, 3, s.type);
    const int N = juce::jlimit (500, 60000, s.iterations);
    const float scale = juce::jlimit (0.1f, 2.0f, s.scale);
    const float dotSize = juce::jlimit (0.3f, 4.0f, s.dotSize);
    const float trail = juce::jlimit (0.0f, 1.0f, s.trail);
    const float rotate = juce::jlimit (-180.0f, 180.0f, s.rotate) * juce::MathConstants<float>::pi / 180.0f;
    itemCount = N;

    if (context.reset)
    {
        averageLow = averageMid = averageHigh = averageLevel = 0.0f;
        driftClock = 0.0f;
    }
    // A new map has its own extent, so the old bounds are dropped and the next cloud sets them
    // outright. The averages and the drift clock carry on.
    if (context.reset || type != mapType)
    {
        boundsValid = false;
        mapType = type;
    }
    // A view under two pixels either way ends the frame here, before the averages and the clock
    // advance and before any division by its cells.
    const auto view = grid.getVisibleBounds();
    if (view.getWidth() < 2.0f || view.getHeight() < 2.0f)
        return;

    // The signal against its recent averages.
    float low, mid, high, lvl;
    // Reads 24 bands in three groups of eight. Without valid bands the level stands in for low and
    // mid, while high and level count as zero.
    if (features.valid != 0)
    {
        const auto mean = [&features] (int from)
        {
            float sum = 0.0f;
            for (int i = from; i < from + 8; ++i)
                sum += features.bands[i];
            return sum / 8.0f;
        };
        low = mean (0);
        mid = mean (8);
        high = mean (16);
        lvl = features.level;
    }
    else
    {
        low = mid = features.level;
        high = lvl = 0.0f;
    }
    // Share of the gap closed this frame, with a time constant of 2.5 seconds, so the pace doesn't
    // depend on the frame rate.
    const float follow = 1.0f - std::exp (-dt / 2.5f);
    const auto deviation = [follow] (float& average, float input)
    {
        // The average moves first and the difference is taken from the moved value, so a held
        // input fades to a deviation of zero.
        average += (input - average) * follow;
        return juce::jlimit (-0.5f, 0.5f, input - average);
    };
    const float devLow = deviation (averageLow, low), devMid = deviation (averageMid, mid);
    const float devHigh = deviation (averageHigh, high), devLevel = deviation (averageLevel, lvl);

    // One lap is 120 seconds at full speed. The sines below run at whole multiples of phi, so they
    // meet their starting values at the wrap and the cloud doesn't jump. A step is at most 0.5, so
    // one subtraction is enough.
    driftClock += juce::jlimit (0.0f, 1.0f, s.driftSpeed) * dt;
    if (driftClock >= 120.0f)
        driftClock -= 120.0f;
    const float phi = driftClock * juce::MathConstants<float>::twoPi / 120.0f;

    const auto& row = mapRows[type];
    const float influence = juce::jlimit (0.0f, 1.0f, s.paramInfluence);
    // Maps 0 to 1 onto minus to plus influence, with 0.5 neutral: 0.75 at influence 0.5 gives
    // 0.25.
    const auto h = [influence] (float p) { return (juce::jlimit (0.0f, 1.0f, p) - 0.5f) * 2.0f * influence; };
    const float bend = juce::jlimit (0.0f, 1.0f, s.audioBend);
    const float* p = frame.signature;
    const float g = row.influence;
    const float raw[4] = {0.35f * std::sin (3.0f * phi) + bend * devLow * 0.6f + h (p[0]) +
                              g * juce::jlimit (-3.0f, 3.0f, s.coefficientA),
                          0.35f * std::sin (5.0f * phi) - bend * devMid * 0.6f + h (p[1]) +
                              g * juce::jlimit (-3.0f, 3.0f, s.coefficientB),
                          0.35f * std::sin (2.0f * phi) + bend * devHigh * 0.6f + h (p[2]) +
                              g * juce::jlimit (-3.0f, 3.0f, s.coefficientC),
                          0.35f * std::sin (7.0f * phi) - bend * devLevel * 0.6f + h (p[3]) +
                              g * juce::jlimit (-3.0f, 3.0f, s.coefficientD)};
    float k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = juce::jlimit (-row.limit, row.limit, raw[i]) * row.scales[i] + row.offsets[i];

    // The orbit; a diverging point starts again from the map's start point.
    float x = row.startX, y = row.startY;
    // The comparisons are negated so that a NaN, which fails every comparison, restarts the orbit
    // too.
    const auto restartIfDiverged = [&]
    {
        if (!(std::abs (x) < 1000.0f) || !(std::abs (y) < 1000.0f))
        {
            x = row.startX;
            y = row.startY;
        }
    };
    // The first hundred steps are thrown away so the approach from the start point doesn't show in
    // the cloud.
    for (int i = 0; i < 100; ++i)
    {
        step (type, k, x, y);
        restartIfDiverged();
    }
    points.resize ((size_t)N);
    float minX = x, maxX = x, minY = y, maxY = y;
    for (int i = 0; i < N; ++i)
    {
        step (type, k, x, y);
        restartIfDiverged();
        points[(size_t)i] = {x, y};
        minX = juce::jmin (minX, x);
        maxX = juce::jmax (maxX, x);
        minY = juce::jmin (minY, y);
        maxY = juce::jmax (maxY, y);
    }
    // The floor keeps an orbit that has settled on a single point from causing a division by zero
    // in the fit.
    const float frameWidth = juce::jmax (maxX - minX, 0.001f), frameHeight = juce::jmax (maxY - minY, 0.001f);
    if (!boundsValid)
    {
        cloudMinX = minX;
        cloudMinY = minY;
        cloudWidth = frameWidth;
        cloudHeight = frameHeight;
        boundsValid = true;
    }
    else
    {
        // Each edge eases towards this frame's cloud, about 3 percent per frame at 60 frames a
        // second, so a stray outlying point doesn't make the whole picture pump.
        const float w = 1.0f - std::exp (-2.0f * dt);
        float right = cloudMinX + cloudWidth, bottom = cloudMinY + cloudHeight;
        cloudMinX += (minX - cloudMinX) * w;
        cloudMinY += (minY - cloudMinY) * w;
        right += (minX + frameWidth - right) * w;
        bottom += (minY + frameHeight - bottom) * w;
        cloudWidth = juce::jmax (right - cloudMinX, 0.001f);
        cloudHeight = juce::jmax (bottom - cloudMinY, 0.001f);
    }

    // Placement: the cloud's centre on the view's, fitted and turned.
    const float centreX = cloudMinX + cloudWidth * 0.5f, centreY = cloudMinY + cloudHeight * 0.5f;
    const float vx = view.getX(), vy = view.getY(), vw = view.getWidth(), vh = view.getHeight();
    // The tighter side decides: at scale 1 the cloud spans 90 percent of it. The fit is to the
    // unturned box, so a rotated cloud may reach past the view.
    const float K = juce::jmin (vh / cloudHeight, vw / cloudWidth) * scale * 0.9f;
    const float cx = view.getCentreX(), cy = view.getCentreY();
    const float cosR = std::cos (rotate), sinR = std::sin (rotate);
    for (auto& point : points)
    {
        // Negated because the map's y points up and the picture's points down. From here on the
        // points are in view coordinates, which the trail and the density both read.
        const float u = (point.x - centreX) * K, v = -(point.y - centreY) * K;
        point = {cx + u * cosR - v * sinR, cy + u * sinR + v * cosR};
    }

    if (trail > 0.002f)
    {
        juce::Path path;
        bool penDown = false;
        const int count = juce::jmin (N, 300);
        for (int i = 1; i < count; ++i)
        {
            const auto a = points[(size_t)(i - 1)], b = points[(size_t)i];
            // A segment that misses the grid lifts the pen, and the next one that touches it
            // starts a new subpath at its own first point.
            if (grid.touchesSegment (a.x, a.y, b.x, b.y))
            {
                if (!penDown)
                    path.startNewSubPath (a);
                path.lineTo (b);
                penDown = true;
            }
            else
                penDown = false;
        }
        const auto before = layers.size();
        addArtPath (layers, std::move (path), juce::jmax (dotSize * 0.5f, 0.4f), trail, false);
        // Flags the trail's own layer. The size check matters because, if nothing was added,
        // back() would be some earlier layer or an empty list's.
        if (layers.size() > before)
            layers.back().linesCross = true;
    }

    // Density: hits per cell, only the touched cells visited and cleared.
    const float side = juce::jmax (std::sqrt (vw * vh / 2000000.0f), 2.0f * dotSize, 1.0f);
    // The extra column and row take points lying exactly on the far edge.
    const int columns = (int)(vw / side) + 1, rows = (int)(vh / side) + 1;
    // Cell indices depend on the column count, so a new grid size voids both the counts and the
    // touched list.
    if (columns != cellColumns || rows != cellRows)
    {
        cellColumns = columns;
        cellRows = rows;
        cellCounts.assign ((size_t)(columns * rows), 0);
        touchedCells.clear();
    }
    int densest = 0;
    for (const auto& point : points)
    {
        const float fx = std::floor ((point.x - vx) / side), fy = std::floor ((point.y - vy) / side);
        // Tested as floats before the casts, since converting an out-of-range float to int is
        // undefined; NaN is turned away as well.
        if (!(fx >= 0.0f && fy >= 0.0f && fx < (float)columns && fy < (float)rows))
            continue;
        const int cell = (int)fy * columns + (int)fx;
        auto& count = cellCounts[(size_t)cell];
        // A cell is listed on its first hit, so it appears once however often it is hit.
        if (count == 0)
            touchedCells.push_back (cell);
        if (count < 65535)
            ++count;
        densest = juce::jmax (densest, (int)count);
    }
    ArtToneBins bins (juce::jlimit (1, 12, s.densityBins), juce::jlimit (0.0f, 1.0f, s.opacityMin),
                      juce::jlimit (0.0f, 1.0f, s.opacityMax), 1.0f, 1.0f, 1.0f, 1.0f, true);
    // At dot size 1 with cells of 2 the square is 1.4 wide and inset by 0.3, leaving gaps between
    // neighbouring cells.
    const float q = juce::jmin (dotSize * 1.4f, side), inset = (side - q) * 0.5f;
    // The logarithm keeps sparse cells visible beside dense ones: with a densest count of 99, a
    // cell hit 9 times gets 0.5 rather than 0.09. The added one keeps the divisor at log 2 or
    // more.
    const float logDensest = std::log ((float)juce::jmax (densest, 1) + 1.0f);
    for (int cell : touchedCells)
    {
        const int count = cellCounts[(size_t)cell];
        // Zeroed before the grid test, so cells that aren't drawn are cleared for the next frame
        // too.
        cellCounts[(size_t)cell] = 0;
        const float left = vx + (float)(cell % columns) * side, top = vy + (float)(cell / columns) * side;
        if (grid.contains (left + side * 0.5f, top + side * 0.5f))
            bins.binFor (std::log ((float)count + 1.0f) / logDensest)
                .path.addRectangle (left + inset, top + inset, q, q);
    }
    touchedCells.clear();
    bins.flushTo (layers);
}
} // namespace qs::gui
