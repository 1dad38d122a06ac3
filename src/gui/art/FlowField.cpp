#include "gui/art/FlowField.h"

#include "gui/art/FlowNoiseLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace qs::gui
{
namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;
}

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

const std::vector<FlowLineRandoms>& flowLineRandomTable (const FlowNoise& noise)
{
    static const std::vector<FlowLineRandoms> table = [&noise]
    {
        std::vector<FlowLineRandoms> t (1000);
        for (std::uint32_t i = 0; i < 1000; ++i)
            t[i] = flowLineRandoms (i * 7331u + noise.seeds[i % 32]);
        return t;
    }();
    return table;
}

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// One end of a traced line, stepped along the field a step at a time.
struct FlowWalker
{
    juce::Point<float> p;
    std::vector<juce::Point<float>>* out = nullptr;
    FlowNoiseCells* cells = nullptr;
    int stepsLeft = 0, octaves = 1;
    float stepLength = 0;
    bool backward = false, wasInside = false;

    // Takes one step; false once the walker is done.
    bool step (const FlowAngleField& field, const juce::Rectangle<float>& bounds, bool unsnapped)
    {
        if (stepsLeft <= 0)
            return false;
        --stepsLeft;
        float a = field.angleAt (p.x, p.y, octaves, unsnapped, cells);
        if (backward)
            a += pi;
        p.x += fastSin (a + halfPi) * stepLength;
        p.y += fastSin (a) * stepLength;
        out->push_back (p);
        if (isInside (bounds, p))
            wasInside = true;
        else if (wasInside)
            stepsLeft = 0;
        return stepsLeft > 0;
    }

    void begin (const juce::Rectangle<float>& bounds)
    {
        out->reserve ((size_t)stepsLeft + 2);
        out->push_back (p);
        wasInside = isInside (bounds, p);
    }

    static bool isInside (const juce::Rectangle<float>& bounds, juce::Point<float> q) noexcept
    {
        return q.x >= bounds.getX() && q.x <= bounds.getRight() && q.y >= bounds.getY() &&
               q.y <= bounds.getBottom();
    }
};

#if defined(__SSE2__)
using flowLanes::cellFloorLanes, flowLanes::fastSinLanes, flowLanes::selectLanes, flowLanes::smoothLanes,
    flowLanes::snapAnglesToEightDirections;

// A frame's flow field and page bounds, each value in every lane.
struct FlowFieldLanes
{
    FlowFieldLanes (const FlowAngleField& f, const juce::Rectangle<float>& bounds) noexcept
        : field (f), offsetX (_mm_set1_ps (f.offsetX)), offsetY (_mm_set1_ps (f.offsetY)),
          pivotX (_mm_set1_ps (f.pivotX)), pivotY (_mm_set1_ps (f.pivotY)),
          cosRotation (_mm_set1_ps (f.cosRotation)), sinRotation (_mm_set1_ps (f.sinRotation)),
          zoom (_mm_set1_ps (f.zoom)), turn (_mm_set1_ps (f.turn)), spread (_mm_set1_ps (f.spread)),
          curvinessMin (_mm_set1_ps (f.curvinessMin)), curviness (_mm_set1_ps (f.curviness)),
          left (_mm_set1_ps (bounds.getX())), right (_mm_set1_ps (bounds.getRight())),
          top (_mm_set1_ps (bounds.getY())), bottom (_mm_set1_ps (bounds.getBottom()))
    {
        for (int i = 0; i <= FlowAngleField::mostOctaves; ++i)
            scales[i] = _mm_set1_ps (f.scales[i]);
    }

    const FlowAngleField& field;
    __m128 offsetX, offsetY, pivotX, pivotY, cosRotation, sinRotation, zoom, turn, spread, curvinessMin,
        curviness, left, right, top, bottom;
    __m128 scales[FlowAngleField::mostOctaves + 1];
};

// Four lanes of walkers on the hashed noise stepped together: each lane's noise, snapping and step
// worked out as FlowWalker::step works out its walker's alone, with the noise cells of every lane
// kept. A lane whose walker is done takes the next.
class FlowWalkerLanes
{
public:
    static constexpr int width = 4;

    // Every lane empty; octaves, the most any walker taken will have.
    void start (int mostOctaves) noexcept
    {
        octaves = mostOctaves;
        x = y = stepLength = backward = wasInside = _mm_setzero_ps();
        total = _mm_set1_ps (1.0f);
        stepsLeft = _mm_setzero_si128();
        for (auto& w : weight)
            w = _mm_setzero_ps();
        for (int l = 0; l < width; ++l)
        {
            out[l] = nullptr;
            cursor[l] = &spare;
        }
        // Lanes never given a walker still step, masked: on zeros, not on what the memory held.
        std::memset (cellX, 0, sizeof (cellX));
        std::memset (cellY, 0, sizeof (cellY));
        std::memset (held, 0, sizeof (held));
        std::memset (c00, 0, sizeof (c00));
        std::memset (c10, 0, sizeof (c10));
        std::memset (c01, 0, sizeof (c01));
        std::memset (c11, 0, sizeof (c11));
        holding = 0;
    }

    // Puts the walker, begun, into empty lane l.
    void take (int l, const FlowAngleField& field, const FlowWalker& w)
    {
        setLane (x, l, w.p.x);
        setLane (y, l, w.p.y);
        setLane (stepLength, l, w.stepLength);
        setLane (total, l, field.totals[w.octaves - 1]);
        setLane (backward, l, w.backward);
        setLane (wasInside, l, w.wasInside);
        alignas (16) std::int32_t steps[width];
        _mm_store_si128 (reinterpret_cast<__m128i*> (steps), stepsLeft);
        steps[l] = w.stepsLeft;
        stepsLeft = _mm_load_si128 (reinterpret_cast<const __m128i*> (steps));
        float amplitude = 1.0f;
        for (int i = 0; i < FlowAngleField::mostOctaves; ++i, amplitude *= 0.5f)
            setLane (weight[i], l, i < w.octaves ? amplitude : 0.0f);
        for (auto& lane : held)
            lane[l] = 0;
        // Room for every step, and one more for the lane's writes once it is done.
        out[l] = w.out;
        w.out->resize ((size_t)w.stepsLeft + 2);
        cursor[l] = w.out->data() + 1;
        holding |= 1 << l;
    }

    // The lanes whose walkers are done.
    int finished() const noexcept
    {
        return holding &
               ~_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (stepsLeft, _mm_setzero_si128())));
    }

    // Cuts lane l's points to those its walker took, and empties the lane.
    void release (int l) noexcept
    {
        out[l]->resize ((size_t)(cursor[l] - out[l]->data()));
        out[l] = nullptr;
        cursor[l] = &spare;
        holding &= ~(1 << l);
    }

    bool busy() const noexcept { return holding != 0; }

    // Steps every lane whose walker is not yet done.
    void step (const FlowFieldLanes& f, bool unsnapped) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i activeInts = _mm_cmpgt_epi32 (stepsLeft, zero);
        const __m128 active = _mm_castsi128_ps (activeInts);
        const int activeBits = _mm_movemask_ps (active);
        if (activeBits == 0)
            return;
        stepsLeft = _mm_add_epi32 (stepsLeft, activeInts);

        __m128 nx = _mm_add_ps (x, f.offsetX), ny = _mm_add_ps (y, f.offsetY);
        if (f.field.rotated)
        {
            const __m128 dx = _mm_sub_ps (nx, f.pivotX), dy = _mm_sub_ps (ny, f.pivotY);
            const __m128 c = f.cosRotation, s = f.sinRotation;
            nx = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (c, dx), _mm_mul_ps (s, dy)), f.pivotX);
            ny = _mm_add_ps (_mm_add_ps (_mm_mul_ps (s, dx), _mm_mul_ps (c, dy)), f.pivotY);
        }
        const __m128 zoom = f.zoom, half = _mm_set1_ps (0.5f);
        __m128 sum = _mm_setzero_ps(), bend = _mm_setzero_ps();
        for (int lane = unsnapped ? 1 : 0; lane <= octaves; ++lane)
        {
            const __m128 scale = f.scales[lane];
            const __m128 px = _mm_mul_ps (_mm_mul_ps (scale, nx), zoom),
                         py = _mm_mul_ps (_mm_mul_ps (scale, ny), zoom);
            const __m128 floorX = cellFloorLanes (px), floorY = cellFloorLanes (py);
            const __m128i cx = _mm_cvttps_epi32 (floorX), cy = _mm_cvttps_epi32 (floorY);
            const __m128i same = _mm_and_si128 (_mm_and_si128 (_mm_cmpeq_epi32 (cx, lanesOf (cellX[lane])),
                                                               _mm_cmpeq_epi32 (cy, lanesOf (cellY[lane]))),
                                                lanesOf (held[lane]));
            const int stale = activeBits & ~_mm_movemask_ps (_mm_castsi128_ps (same));
            if (stale != 0)
                refresh (lane, f.field.laneSeeds[lane], cx, cy, stale);
            const __m128 sx = smoothLanes (_mm_sub_ps (px, floorX)),
                         sy = smoothLanes (_mm_sub_ps (py, floorY));
            const __m128 v00 = _mm_load_ps (c00[lane]), v10 = _mm_load_ps (c10[lane]);
            const __m128 v01 = _mm_load_ps (c01[lane]), v11 = _mm_load_ps (c11[lane]);
            const __m128 top = _mm_add_ps (v00, _mm_mul_ps (_mm_sub_ps (v10, v00), sx));
            const __m128 bottom = _mm_add_ps (v01, _mm_mul_ps (_mm_sub_ps (v11, v01), sx));
            const __m128 n = _mm_add_ps (top, _mm_mul_ps (_mm_sub_ps (bottom, top), sy));
            if (lane == 0)
                bend = n;
            else // a lane past its line's octaves adds a zero
                sum = _mm_add_ps (sum, _mm_mul_ps (_mm_sub_ps (n, half), weight[lane - 1]));
        }
        __m128 angle = _mm_add_ps (
            f.turn,
            _mm_mul_ps (_mm_mul_ps (_mm_div_ps (sum, total), _mm_set1_ps (juce::MathConstants<float>::twoPi)),
                        f.spread));
        if (!unsnapped)
            angle = snapAnglesToEightDirections (angle,
                                                 _mm_add_ps (f.curvinessMin, _mm_mul_ps (f.curviness, bend)));
        angle = selectLanes (backward, _mm_add_ps (angle, _mm_set1_ps (pi)), angle);
        const __m128 across = fastSinLanes (_mm_add_ps (angle, _mm_set1_ps (halfPi))),
                     along = fastSinLanes (angle);
        x = selectLanes (active, _mm_add_ps (x, _mm_mul_ps (across, stepLength)), x);
        y = selectLanes (active, _mm_add_ps (y, _mm_mul_ps (along, stepLength)), y);

        // Every lane writes its point; only a lane not yet done moves on past it.
        const __m128 firstTwo = _mm_unpacklo_ps (x, y), lastTwo = _mm_unpackhi_ps (x, y);
        _mm_storel_pi (reinterpret_cast<__m64*> (cursor[0]), firstTwo);
        _mm_storeh_pi (reinterpret_cast<__m64*> (cursor[1]), firstTwo);
        _mm_storel_pi (reinterpret_cast<__m64*> (cursor[2]), lastTwo);
        _mm_storeh_pi (reinterpret_cast<__m64*> (cursor[3]), lastTwo);
        for (int l = 0; l < width; ++l)
            cursor[l] += (activeBits >> l) & 1;
        const __m128 inside = _mm_and_ps (_mm_and_ps (_mm_cmpge_ps (x, f.left), _mm_cmple_ps (x, f.right)),
                                          _mm_and_ps (_mm_cmpge_ps (y, f.top), _mm_cmple_ps (y, f.bottom)));
        const __m128 leaving = _mm_and_ps (_mm_andnot_ps (inside, wasInside), active);
        wasInside = _mm_or_ps (wasInside, inside);
        stepsLeft = _mm_andnot_si128 (_mm_castps_si128 (leaving), stepsLeft);
    }

private:
    static constexpr int noiseLanes = FlowAngleField::mostOctaves + 1;

    static void setLane (__m128& v, int l, float value) noexcept
    {
        alignas (16) float lanes[width];
        _mm_store_ps (lanes, v);
        lanes[l] = value;
        v = _mm_load_ps (lanes);
    }

    static void setLane (__m128& mask, int l, bool on) noexcept
    {
        alignas (16) std::int32_t lanes[width];
        _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), _mm_castps_si128 (mask));
        lanes[l] = on ? -1 : 0;
        mask = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (lanes)));
    }

    static __m128i lanesOf (const std::int32_t* p) noexcept
    {
        return _mm_load_si128 (reinterpret_cast<const __m128i*> (p));
    }

    // The corners of the walkers' new cells in one noise lane.
    void refresh (int lane, std::uint32_t seed, __m128i cx, __m128i cy, int stale) noexcept
    {
        alignas (16) std::int32_t xs[width], ys[width];
        _mm_store_si128 (reinterpret_cast<__m128i*> (xs), cx);
        _mm_store_si128 (reinterpret_cast<__m128i*> (ys), cy);
        for (int l = 0; l < width; ++l)
            if ((stale & (1 << l)) != 0)
            {
                const auto ix = (std::uint32_t)xs[l], iy = (std::uint32_t)ys[l];
                cellX[lane][l] = xs[l];
                cellY[lane][l] = ys[l];
                held[lane][l] = -1;
                c00[lane][l] = hashCorner (seed, ix, iy);
                c10[lane][l] = hashCorner (seed, ix + 1u, iy);
                c01[lane][l] = hashCorner (seed, ix, iy + 1u);
                c11[lane][l] = hashCorner (seed, ix + 1u, iy + 1u);
            }
    }

    __m128 x, y, stepLength, total, backward, wasInside;
    __m128i stepsLeft;
    // Octave i's amplitude where the lane's line has the octave, else 0.
    __m128 weight[FlowAngleField::mostOctaves];
    int octaves = 1, holding = 0; // a bit a lane with a walker
    std::vector<juce::Point<float>>* out[width];
    juce::Point<float>* cursor[width];
    juce::Point<float> spare;
    alignas (16) std::int32_t cellX[noiseLanes][width], cellY[noiseLanes][width], held[noiseLanes][width];
    alignas (16) float c00[noiseLanes][width], c10[noiseLanes][width], c01[noiseLanes][width],
        c11[noiseLanes][width];
};
#endif

// Steps every walker in turn until all are done.
void walkAll (const FlowNoise& noise, const ArtFrameInput& frame, FlowWalker* walkers, int count,
              bool unsnapped)
{
    const auto bounds = frame.getBounds();
    const FlowAngleField field (noise, frame);
    for (int w = 0; w < count; ++w)
        walkers[w].begin (bounds);
#if defined(__SSE2__)
    const bool allHashed =
        field.type == 1 && std::all_of (walkers, walkers + count,
                                        [] (const FlowWalker& w) {
                                            return w.octaves >= 1 && w.octaves <= FlowAngleField::mostOctaves;
                                        });
    if (allHashed)
    {
        // Each lane, once its walker is done, takes the next; the lanes' steps in turn.
        constexpr int width = FlowWalkerLanes::width, groups = 3;
        FlowWalkerLanes lanes[groups];
        const FlowFieldLanes broadcast (field, bounds);
        int mostOctaves = 1;
        for (int w = 0; w < count; ++w)
            mostOctaves = std::max (mostOctaves, walkers[w].octaves);
        int next = 0;
        for (auto& group : lanes)
        {
            group.start (mostOctaves);
            for (int l = 0; l < width && next < count; ++l)
                group.take (l, field, walkers[next++]);
        }
        for (bool any = true; any;)
        {
            any = false;
            for (auto& group : lanes)
            {
                if (!group.busy())
                    continue;
                group.step (broadcast, unsnapped);
                const int done = group.finished();
                for (int l = 0; l < width && done != 0; ++l)
                    if ((done & (1 << l)) != 0)
                    {
                        group.release (l);
                        if (next < count)
                            group.take (l, field, walkers[next++]);
                    }
                any = group.busy() || any;
            }
        }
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
    const FlowTraceRequest request{start, steps, stepLength, octaves};
    traceLines (noise, frame, this, &request, 1, unsnapped);
}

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
                            const FlowTraceRequest* requests, int count, bool unsnapped)
{
    const int direction = frame.settings.traceDirection;
    constexpr int most = FlowTraceGroup::most;
    FlowWalker walkers[2 * most];
    int walkerCount = 0;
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
        if (direction == 2)
        {
            add (line.backwardHalf, line.cells, r.steps / 2, true);
            add (line.forwardHalf, line.forwardCells, r.steps / 2, false);
        }
        else
            add (line.points, line.cells, r.steps, direction == 1);
    }
    walkAll (noise, frame, walkers, walkerCount, unsnapped);
    for (int i = 0; i < count; ++i)
    {
        auto& line = lines[i];
        if (direction == 2)
        {
            line.points.insert (line.points.end(), line.backwardHalf.rbegin(), line.backwardHalf.rend());
            if (line.forwardHalf.size() > 1)
                line.points.insert (line.points.end(), line.forwardHalf.begin() + 1, line.forwardHalf.end());
        }
        line.keepIfOnPage (frame);
    }
}

void FlowTraceGroup::trace (const FlowNoise& noise, const ArtFrameInput& frame,
                            const FlowTraceRequest* requests, int count, bool unsnapped)
{
    FlowTrace::traceLines (noise, frame, lines, requests, count, unsnapped);
}

void FlowTrace::writeTo (juce::Path& path) const
{
    path.clear();
    if (points.size() < 2)
        return;
    path.preallocateSpace ((int)points.size() * 3);
    path.startNewSubPath (points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
}

FieldMotion computeFieldMotion (const ArtFrameInput& frame, const ArtFieldSettings& f) noexcept
{
    FieldMotion m;
    const float level = frame.level, time = frame.time;
    m.drive = level * f.audioAmount;
    m.breathingScale = 1.0f + 0.5f * m.drive * f.audioBreathing;
    m.thicknessFactor = 1.0f + 2.0f * m.drive * f.audioThickness;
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

float fieldValueAt (const FlowNoise& noise, const ArtFrameInput& frame, const ArtFieldSettings& field,
                    const FieldMotion& m, float x, float y) noexcept
{
    const float cx = frame.x + frame.width * 0.5f, cy = frame.y + frame.height * 0.5f;
    const float dx = x - cx, dy = y - cy;
    const float u = m.cosAngle * dx - m.sinAngle * dy + cx + m.moveX;
    const float v = m.sinAngle * dx + m.cosAngle * dy + cy + m.moveY;
    return fieldValue (noise, frame, u, v, m.breathingScale, m.morph, field.noiseScale,
                       juce::jlimit (1, 8, field.octaves));
}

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
                const auto n = (std::uint32_t) (i * cellColumns + j);
                if ((mask[n / 32] & (1u << (n % 32))) == 0)
                    continue;
            }
            const float a = g[i * columns + j], b = g[i * columns + j + 1];
            const float c = g[(i + 1) * columns + j], d = g[(i + 1) * columns + j + 1];
            const int kind =
                (level < c ? 8 : 0) + (level < d ? 4 : 0) + (level < b ? 2 : 0) + (level < a ? 1 : 0);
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
    if (p.size() < 5)
        return path;
    std::vector<juce::Point<float>> next (p.size());
    for (int pass = 0; pass < passes; ++pass)
    {
        next = p;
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
        path.addEllipse (x - r * 0.25f, y - r * 0.25f, r * 0.5f, r * 0.5f);
        return false;
    default:
        return false;
    }
}
} // namespace qs::gui
