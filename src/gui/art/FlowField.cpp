/*
 * Traces lines through a flow field and offers the noise-field helpers around it: sampling,
 * gradients, contours, smoothing and marker shapes. Both trace methods hand their requests to
 * traceLines, which sets up one or two walkers per line, lets walkAll step them to the end, then
 * joins the halves and empties lines that miss the page; writeTo turns the points left into a
 * path. On the field side, the FieldMotion from computeFieldMotion feeds fieldValueAt and
 * fieldGradient, which both end in fieldValue. Walkers point into the traces they fill, so those
 * must stay in place during a walk.
 */
#include "gui/art/FlowField.h"

#include "gui/art/ArtVectorForm.h"
#include "gui/art/FlowNoiseLanes.h"
#include "gui/art/FlowWalker.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qs::gui
{
// Slot 0 hashes the seed itself; the others first mix in a constant of their own (1, then 100 to
// 106, 200 and 2). The same seed therefore gives the same eleven values, and changing one constant
// alters one slot.
FlowLineRandoms flowLineRandoms (std::uint32_t a) noexcept
{
    FlowLineRandoms out;
    out.r[0] = hashToUnit (a);
    out.r[1] = hashToUnit (murmurStep (a ^ 1u));
    for (std::uint32_t j = 0; j < 7; ++j)
        out.r[2 + j] = hashToUnit (murmurStep (a ^ (100u + j)));
    out.r[9] = hashToUnit (murmurStep (a ^ 200u));
    out.r[10] = hashToUnit (murmurStep (a ^ 2u));
    return out;
}

// The noise passed on the first call fills the table; later calls return it without reading their
// argument.
const std::vector<FlowLineRandoms>& flowLineRandomTable (const FlowNoise& noise)
{
    static const std::vector<FlowLineRandoms> table = [&noise]
    {
        std::vector<FlowLineRandoms> t (1000);
        // Entry 33, for example, uses 33 * 7331 + seeds[1]. Unsigned wrap-around is harmless here,
        // as the sum is just hash input.
        for (std::uint32_t i = 0; i < 1000; ++i)
            t[i] = flowLineRandoms (i * 7331u + noise.seeds[i % 32]);
        return t;
    }();
    return table;
}

namespace
{
// Steps every walker in turn until all are done.
void walkAll (const FlowNoise& noise, const ArtFrameInput& frame, FlowWalker* walkers, int count,
              bool unsnapped, bool eightLanes)
{
    const auto bounds = frame.getBounds();
    const FlowAngleField field (noise, frame);
    for (int w = 0; w < count; ++w)
        walkers[w].begin (bounds);
#if defined(__SSE2__)
    // The lanes handle noise type 1 with octave counts from 1 to mostOctaves. A single walker
    // outside that range sends the whole batch to the one-by-one loop below.
    const bool allHashed =
        field.type == 1 && std::all_of (walkers, walkers + count,
                                        [] (const FlowWalker& w) {
                                            return w.octaves >= 1 && w.octaves <= FlowAngleField::mostOctaves;
                                        });
    if (allHashed && eightLanes && artVectorFormRuns())
    {
        walkHashedInLanesOfEight (field, bounds, walkers, count, unsnapped);
        return;
    }
    if (allHashed)
    {
        flowLanes::walkInLanes<4, 3> (field, bounds, walkers, count, unsnapped);
        return;
    }
#endif
    for (bool any = true; any;)
    {
        any = false;
        for (int w = 0; w < count; ++w)
            any = walkers[w].step (field, bounds, unsnapped) || any;
    }
}
} // namespace

void FlowTrace::trace (const FlowNoise& noise, const ArtFrameInput& frame, juce::Point<float> start,
                       int steps, float stepLength, int octaves, bool unsnapped)
{
    // A single line is a batch of one, with this trace as the array of lines.
    const FlowTraceRequest request{start, steps, stepLength, octaves};
    traceLines (noise, frame, this, &request, 1, unsnapped, true);
}

// Tests the points, not the segments between them, so a segment that crosses the page between two
// outside points doesn't keep the line.
void FlowTrace::keepIfOnPage (const ArtFrameInput& frame)
{
    const auto bounds = frame.getBounds();
    const bool anyInside =
        std::any_of (points.begin(), points.end(),
                     [&bounds] (juce::Point<float> q) { return FlowWalker::isInside (bounds, q); });
    if (points.size() < 2 || !anyInside)
        points.clear();
}

void FlowTrace::traceLines (const FlowNoise& noise, const ArtFrameInput& frame, FlowTrace* lines,
                            const FlowTraceRequest* requests, int count, bool unsnapped, bool eightLanes)
{
    const int direction = frame.settings.traceDirection;
    constexpr int most = FlowTraceGroup::most;
    // Two per line, because direction 2 walks both ways from the start.
    FlowWalker walkers[2 * most];
    int walkerCount = 0;
    // Requests past the 64th are ignored, which keeps the walker array from overflowing.
    count = std::min (count, most);
    for (int i = 0; i < count; ++i)
    {
        const auto& r = requests[i];
        auto& line = lines[i];
        line.points.clear();
        const auto add =
            [&] (std::vector<juce::Point<float>>& out, FlowNoiseCells& cells, int steps, bool backward)
        {
            out.clear();
            auto& w = walkers[walkerCount++];
            w = {};
            w.p = r.start;
            w.out = &out;
            w.cells = &cells;
            w.stepsLeft = std::max (0, steps); // a negative count traces no step, as none
            w.octaves = r.octaves;
            w.stepLength = r.stepLength;
            w.backward = backward;
        };
        // Each half gets its own cells, since the two walkers move through different parts of the
        // noise. The division drops an odd step: 25 steps become 12 each way.
        if (direction == 2)
        {
            add (line.backwardHalf, line.cells, r.steps / 2, true);
            add (line.forwardHalf, line.forwardCells, r.steps / 2, false);
        }
        else
            add (line.points, line.cells, r.steps, direction == 1);
    }
    walkAll (noise, frame, walkers, walkerCount, unsnapped, eightLanes);
    for (int i = 0; i < count; ++i)
    {
        auto& line = lines[i];
        if (direction == 2)
        {
            // The backward half is reversed so that the points run from its far end through the
            // start and on. The forward half then leaves out its first point, as both halves set
            // out from the same start: halves of 13 points join to 25.
            line.points.insert (line.points.end(), line.backwardHalf.rbegin(), line.backwardHalf.rend());
            if (line.forwardHalf.size() > 1)
                line.points.insert (line.points.end(), line.forwardHalf.begin() + 1, line.forwardHalf.end());
        }
        line.keepIfOnPage (frame);
    }
}

// Lines at or past count aren't touched, so line(i) there still holds what an earlier call left.
void FlowTraceGroup::trace (const FlowNoise& noise, const ArtFrameInput& frame,
                            const FlowTraceRequest* requests, int count, bool unsnapped)
{
    FlowTrace::traceLines (noise, frame, lines, requests, count, unsnapped, eightLanes);
}

void FlowTrace::writeTo (juce::Path& path) const
{
    path.clear();
    if (points.size() < 2)
        return;
    // A path stores a marker and two coordinates for each of these elements, hence three per
    // point.
    path.preallocateSpace ((int)points.size() * 3);
    path.startNewSubPath (points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
}

// Terms with drive follow the sound, and those with time go on in silence.
FieldMotion computeFieldMotion (const ArtFrameInput& frame, const ArtFieldSettings& f) noexcept
{
    FieldMotion m;
    const float level = frame.level, time = frame.time;
    m.drive = level * f.audioAmount;
    m.breathingScale = 1.0f + 0.5f * m.drive * f.audioBreathing;
    m.thicknessFactor = 1.0f + 2.0f * m.drive * f.audioThickness;
    // Equals 1 - drive * audioPulse * (1 - level), so opacity is full at level 0 and again at
    // level 1. With audioAmount and audioPulse at 1, a level of 0.5 gives 0.75.
    m.opacityFactor = 1.0f - m.drive * f.audioPulse + level * m.drive * f.audioPulse;
    m.morph = 0.15f * time * f.morphSpeed + 0.5f * m.drive * f.audioMorph;
    const float move = 200.0f * m.drive * f.audioMove + 30.0f * time * f.moveSpeed;
    m.moveX = 0.87f * move;
    m.moveY = 0.5f * move;
    const float angle = 0.6f * m.drive * f.audioRotate + 0.05f * time * f.rotateSpeed;
    m.cosAngle = std::cos (angle);
    m.sinAngle = std::sin (angle);
    return m;
}

// Sums octaves of doubling frequency and halving amplitude, then divides by the total amplitude so
// that more octaves don't widen the range: three octaves divide by 1.75. Zero octaves return 0.
float fieldValue (const FlowNoise& noise, const ArtFrameInput& frame, float x, float y, float scale,
                  float morph, float noiseScale, int octaves, FlowNoiseCells* cells) noexcept
{
    const auto turned = toNoisePlane (frame, x, y);
    x = turned.x;
    y = turned.y;
    const auto type = (unsigned)frame.settings.noiseType;
    // Each octave's offset turns by a fixed angle.
    static const auto turns = []
    {
        std::array<std::pair<float, float>, 8> t;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = {std::cos (2.399f * (float)i), std::sin (2.399f * (float)i)};
        return t;
    }();
    float f = noiseScale, amplitude = 1.0f, sum = 0.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // The offset's length also grows by octave, 0.7, 1.3, 1.9 times morph, so a changing morph
        // slides the octaves apart instead of moving the pattern as a whole.
        const float b = 2.399f * (float)i, rho = (0.6f * (float)i + 0.7f) * morph;
        const auto [cosB, sinB] = i < 8 ? turns[(size_t)i] : std::pair (std::cos (b), std::sin (b));
        const float u = cosB * rho + x * scale * frame.zoom * f, v = sinB * rho + y * scale * frame.zoom * f;
        const auto seed = noise.seeds[i % 32];
        const float n =
            cells != nullptr ? noise.sample (type, u, v, seed, *cells, i) : noise.sample (type, u, v, seed);
        sum += n * amplitude;
        total += amplitude;
        f *= 2.0f;
        amplitude *= 0.5f;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

// Turns the point about the frame's centre first and moves it afterwards, so the rotation doesn't
// swing the direction of the movement.
float fieldValueAt (const FlowNoise& noise, const ArtFrameInput& frame, const ArtFieldSettings& field,
                    const FieldMotion& m, float x, float y) noexcept
{
    const float cx = frame.x + frame.width * 0.5f, cy = frame.y + frame.height * 0.5f;
    const float dx = x - cx, dy = y - cy;
    const float u = m.cosAngle * dx - m.sinAngle * dy + cx + m.moveX;
    const float v = m.sinAngle * dx + m.cosAngle * dy + cy + m.moveY;
    // The limit of 8 also keeps the octaves within the precomputed turns.
    return fieldValue (noise, frame, u, v, m.breathingScale, m.morph, field.noiseScale,
                       juce::jlimit (1, 8, field.octaves));
}

// Takes differences across six units in x and y, at the cost of four field samples. The result is
// scaled to length 1, so the spacing needn't be divided out: differences of 0.03 and 0.04 give
// (0.6, 0.8). Flat ground returns (0, 0) instead of dividing by almost nothing.
juce::Point<float> fieldGradient (const FlowNoise& noise, const ArtFrameInput& frame,
                                  const ArtFieldSettings& field, const FieldMotion& m, float x,
                                  float y) noexcept
{
    const auto V = [&] (float px, float py) { return fieldValueAt (noise, frame, field, m, px, py); };
    const float gx = V (x + 3.0f, y) - V (x - 3.0f, y), gy = V (x, y + 3.0f) - V (x, y - 3.0f);
    const float length = std::sqrt (gx * gx + gy * gy);
    if (length < 0.000001f)
        return {};
    return {gx / length, gy / length};
}

void traceContour (const float* g, int columns, int rows, float cw, float ch, juce::Point<float> origin,
                   float level, const std::uint32_t* mask, juce::Path& path)
{
    if (g == nullptr || columns < 2 || rows < 2)
        return;
    // Where the level falls between two corners, as a fraction of the edge: from 0.2 to 0.6, level
    // 0.3 gives 0.25. Nearly equal corners give the middle. The clamp matters because all four
    // edges are computed, even those the level doesn't cross.
    const auto crossing = [level] (float from, float to)
    {
        if (std::abs (to - from) < 0.000001f)
            return 0.5f;
        return juce::jlimit (0.0f, 1.0f, (level - from) / (to - from));
    };
    const auto segment = [&path] (juce::Point<float> p, juce::Point<float> q)
    {
        path.startNewSubPath (p);
        path.lineTo (q);
    };
    const int cellColumns = columns - 1;
    for (int i = 0; i < rows - 1; ++i)
        for (int j = 0; j < cellColumns; ++j)
        {
            if (mask != nullptr)
            {
                // One bit per cell, row by row, with one cell fewer than columns in a row. In a
                // grid of 9 columns, cell (4, 3) is 4 * 8 + 3 = 35: word 1, bit 3.
                const auto n = (std::uint32_t) (i * cellColumns + j);
                if ((mask[n / 32] & (1u << (n % 32))) == 0)
                    continue;
            }
            const float a = g[i * columns + j], b = g[i * columns + j + 1];
            const float c = g[(i + 1) * columns + j], d = g[(i + 1) * columns + j + 1];
            // One bit for each corner above the level: top left 1, top right 2, bottom right 4,
            // bottom left 8. A corner equal to the level counts as below. Complementary kinds such
            // as 1 and 14 cross the same edges and so share a segment.
            const int kind =
                (level < c ? 8 : 0) + (level < d ? 4 : 0) + (level < b ? 2 : 0) + (level < a ? 1 : 0);
            // All corners lie on one side, so no line passes.
            if (kind == 0 || kind == 15)
                continue;
            const float x = origin.x + (float)j * cw, y = origin.y + (float)i * ch;
            const juce::Point<float> top (x + crossing (a, b) * cw, y),
                right (x + cw, y + crossing (b, d) * ch);
            const juce::Point<float> bottom (x + crossing (c, d) * cw, y + ch),
                left (x, y + crossing (a, c) * ch);
            switch (kind)
            {
            case 1:
            case 14:
                segment (left, top);
                break;
            case 2:
            case 13:
                segment (top, right);
                break;
            case 3:
            case 12:
                segment (left, right);
                break;
            case 4:
            case 11:
                segment (right, bottom);
                break;
            case 6:
            case 9:
                segment (top, bottom);
                break;
            case 7:
            case 8:
                segment (left, bottom);
                break;
            default: // saddles 5 and 10
                if ((level < (a + b + c + d) * 0.25f) == (kind == 5))
                {
                    segment (left, top);
                    segment (right, bottom);
                }
                else
                {
                    segment (left, bottom);
                    segment (top, right);
                }
                break;
            }
        }
}

juce::Path smoothPath (const juce::Path& path, int passes)
{
    if (passes <= 0)
        return path;
    std::vector<juce::Point<float>> p;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath ||
            it.elementType == juce::Path::Iterator::lineTo)
            p.emplace_back (it.x1, it.y1);
    // With fewer than five points, none has two neighbours on both sides.
    if (p.size() < 5)
        return path;
    std::vector<juce::Point<float>> next (p.size());
    for (int pass = 0; pass < passes; ++pass)
    {
        // The copy carries the two points at each end, which the loop below skips. Writing to next
        // keeps a pass from reading points it has already smoothed.
        next = p;
        // The weights add up to 10, so straight, evenly spaced runs stay as they are, while a lone
        // spike of 10 among zeros drops to 4.
        for (size_t j = 2; j + 2 < p.size(); ++j)
            next[j] = (p[j - 2] + p[j - 1] * 2.0f + p[j] * 4.0f + p[j + 1] * 2.0f + p[j + 2]) / 10.0f;
        std::swap (p, next);
    }
    juce::Path out;
    out.preallocateSpace ((int)p.size() * 3);
    out.startNewSubPath (p[0]);
    for (size_t j = 1; j < p.size(); ++j)
        out.lineTo (p[j]);
    return out;
}

// Types 1, 3 and 5 are the filled circle, square and diamond; the type after each has the same
// outline and returns false.
bool addMarkerShape (juce::Path& path, int type, float x, float y, float r)
{
    const auto diamond = [&] (float radius)
    {
        path.startNewSubPath (x, y - radius);
        path.lineTo (x + radius, y);
        path.lineTo (x, y + radius);
        path.lineTo (x - radius, y);
        path.closeSubPath();
    };
    switch (type)
    {
    case 1:
    case 2:
        path.addEllipse (x - r, y - r, 2 * r, 2 * r);
        return type == 1;
    case 3:
    case 4:
        path.addRectangle (x - r, y - r, 2 * r, 2 * r);
        return type == 3;
    case 5:
    case 6:
        diamond (r);
        return type == 5;
    case 7:
        diamond (r);
        // A centre dot a quarter of the radius: for r = 8 it is 4 across.
        path.addEllipse (x - r * 0.25f, y - r * 0.25f, r * 0.5f, r * 0.5f);
        return false;
    default:
        // Nothing was added, so false alone doesn't tell an outline from an unknown type.
        return false;
    }
}
} // namespace qs::gui
