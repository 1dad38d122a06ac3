#pragma once

#include "gui/art/FlowWalker.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>

// The flow noise's forms for W lanes at once (4 or 8), each lane as the plain form works it out,
// bit for bit: the same steps in the same order, none fused. A file that builds the lanes of eight
// includes this under its AVX2 target; everything here has internal linkage, so that no form built
// for one target stands in for another's.
namespace qs::gui::flowLanes
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi,
                halfPi = juce::MathConstants<float>::halfPi;

template <int W> struct VectorTypes;

template <> struct VectorTypes<4>
{
    typedef float F __attribute__ ((vector_size (16)));
    typedef std::int32_t I __attribute__ ((vector_size (16)));
};

template <> struct VectorTypes<8>
{
    typedef float F __attribute__ ((vector_size (32)));
    typedef std::int32_t I __attribute__ ((vector_size (32)));
};

template <int W> struct Lanes
{
    using F = typename VectorTypes<W>::F;
    using I = typename VectorTypes<W>::I;

    static F splat (float v) noexcept
    {
        F out;
        for (int l = 0; l < W; ++l)
            out[l] = v;
        return out;
    }
    static I bits (F v) noexcept { return (I)v; }
    static F floats (I v) noexcept { return (F)v; }
    static F andBits (I mask, F v) noexcept { return floats (mask & bits (v)); }
    static F select (I mask, F a, F b) noexcept { return floats ((mask & bits (a)) | (~mask & bits (b))); }
    static F magnitude (F v) noexcept { return floats (bits (v) & 0x7FFFFFFF); }
    static I truncated (F v) noexcept { return __builtin_convertvector(v, I); }
    static F toFloats (I v) noexcept { return __builtin_convertvector(v, F); }

    // A bit a lane whose mask is set.
    static int maskBits (I mask) noexcept
    {
        if constexpr (W == 4)
            return _mm_movemask_ps ((__m128)mask);
        else
            return _mm256_movemask_ps ((__m256)mask);
    }

    // std::floor of values within the int range, as the noise cells are: the truncation, one less
    // below it.
    static F cellFloor (F v) noexcept
    {
        const F t = toFloats (truncated (v));
        return t - andBits (t > v, splat (1.0f));
    }

    // std::floor of any values: past 2^23 they are whole.
    static F floor (F v) noexcept
    {
        const F below = cellFloor (v);
        const I whole = ~(magnitude (v) < splat (8388608.0f));
        return select (whole, v, below);
    }

    // fastSin of each lane's angle.
    static F fastSin (F a) noexcept
    {
        const F turns = floor (a * splat (1.0f / twoPi) + splat (0.5f));
        a = a - splat (twoPi) * turns;
        const F y = splat (4.0f / pi) * a - (splat (4.0f / (pi * pi)) * a) * magnitude (a);
        return y + splat (0.225f) * (y * magnitude (y) - y);
    }

    static F smooth (F t) noexcept { return (t * t) * (splat (3.0f) - splat (2.0f) * t); }

    // The snapping's remainder after whole turns, in doubles: half the lanes at a time, in the
    // machine's widest double vectors.
    template <typename Doubles> static Doubles wrapToTurn (Doubles v) noexcept
    {
        typedef std::int64_t Masks __attribute__ ((vector_size (sizeof (Doubles))));
        constexpr double turn = twoPi;
        constexpr auto oneBits = std::bit_cast<std::int64_t> (1.0),
                       turnBits = std::bit_cast<std::int64_t> (turn);
        const Doubles q = v * (1.0 / turn);
        Doubles n;
        if constexpr (W == 4)
            n = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (q));
        else
            n = _mm256_cvtepi32_pd (_mm256_cvttpd_epi32 (q));
        n = n - (Doubles)((n > q) & oneBits);
        Doubles r = v - n * turn;
        const Masks below = r < 0.0;
        const Doubles size = (Doubles)((Masks)v & 0x7FFFFFFFFFFFFFFFLL);
        const Masks above = (r >= turn) & (size >= 1.0);
        r = r + (Doubles)(below & turnBits);
        r = r - (Doubles)(above & turnBits);
        return r;
    }

    static F wrapToTurn (F a) noexcept
    {
        if constexpr (W == 4)
        {
            const auto v = (__m128)a;
            const __m128d low = wrapToTurn (_mm_cvtps_pd (v)),
                          high = wrapToTurn (_mm_cvtps_pd (_mm_movehl_ps (v, v)));
            return (F)_mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
        }
        else
        {
            const auto v = (__m256)a;
            const __m256d low = wrapToTurn (_mm256_cvtps_pd (_mm256_castps256_ps128 (v))),
                          high = wrapToTurn (_mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)));
            return (F)_mm256_set_m128 (_mm256_cvtpd_ps (high), _mm256_cvtpd_ps (low));
        }
    }

    // Each lane's angle snapped as snapAngleToEightDirections snaps it.
    static F snapToEightDirections (F a, F k) noexcept
    {
        const F one = splat (1.0f), half = splat (0.5f), two = splat (2.0f), quarters = splat (pi / 4.0f);
        F c = wrapToTurn (a);
        const F share = c / quarters, whole = toFloats (truncated (share));
        const F up = andBits (share - whole >= half, one);
        const F d = (whole + up) * quarters;
        c = c - d;
        const F twoPis = splat (twoPi);
        c = select (c > splat (pi), c - twoPis, select (c < splat (-pi), c + twoPis, c));
        const F e = (two * magnitude (c)) / quarters;
        const F bend = ((k * e) * e) * (splat (3.0f) - two * e) + (half * k) * (one - k);
        F snapped = d + c * bend;
        // Far or not finite angles: the plain form's library remainder.
        const int far = maskBits (~(magnitude (a) < splat (snapWrapsExactlyBelow)));
        if (far != 0)
            for (int l = 0; l < W; ++l)
                if ((far & (1 << l)) != 0)
                    snapped[l] = snapAngleToEightDirections (a[l], k[l]);
        return snapped;
    }
};

// A frame's flow field and page bounds, each value in every lane.
template <int W> struct FieldLanes
{
    using V = Lanes<W>;
    using F = typename V::F;

    FieldLanes (const FlowAngleField& f, const juce::Rectangle<float>& bounds) noexcept
        : field (f), offsetX (V::splat (f.offsetX)), offsetY (V::splat (f.offsetY)),
          pivotX (V::splat (f.pivotX)), pivotY (V::splat (f.pivotY)), cosRotation (V::splat (f.cosRotation)),
          sinRotation (V::splat (f.sinRotation)), zoom (V::splat (f.zoom)), turn (V::splat (f.turn)),
          spread (V::splat (f.spread)), curvinessMin (V::splat (f.curvinessMin)),
          curviness (V::splat (f.curviness)), left (V::splat (bounds.getX())),
          right (V::splat (bounds.getRight())), top (V::splat (bounds.getY())),
          bottom (V::splat (bounds.getBottom()))
    {
        for (int i = 0; i <= FlowAngleField::mostOctaves; ++i)
            scales[i] = V::splat (f.scales[i]);
    }

    const FlowAngleField& field;
    F offsetX, offsetY, pivotX, pivotY, cosRotation, sinRotation, zoom, turn, spread, curvinessMin, curviness,
        left, right, top, bottom;
    F scales[FlowAngleField::mostOctaves + 1];
};

// W walkers on the hashed noise stepped together: each lane's noise, snapping and step worked out
// as FlowWalker::step works out its walker's alone, with the noise cells of every lane kept. A lane
// whose walker is done takes the next.
template <int W> class WalkerLanes
{
public:
    using V = Lanes<W>;
    using F = typename V::F;
    using I = typename V::I;

    // Every lane empty; octaves, the most any walker taken will have.
    void start (int mostOctaves) noexcept
    {
        octaves = mostOctaves;
        x = y = stepLength = V::splat (0.0f);
        backward = wasInside = stepsLeft = I{};
        total = V::splat (1.0f);
        for (auto& w : weight)
            w = V::splat (0.0f);
        for (int l = 0; l < W; ++l)
        {
            out[l] = nullptr;
            cursor[l] = &spare;
        }
        // Lanes never given a walker still step, masked: on zeros, not on what the memory held.
        for (int lane = 0; lane < noiseLanes; ++lane)
        {
            cellX[lane] = cellY[lane] = held[lane] = I{};
            c00[lane] = c10[lane] = c01[lane] = c11[lane] = V::splat (0.0f);
        }
        holding = 0;
    }

    // Puts the walker, begun, into empty lane l.
    void take (int l, const FlowAngleField& field, const FlowWalker& w)
    {
        x[l] = w.p.x;
        y[l] = w.p.y;
        stepLength[l] = w.stepLength;
        total[l] = field.totals[w.octaves - 1];
        backward[l] = w.backward ? -1 : 0;
        wasInside[l] = w.wasInside ? -1 : 0;
        stepsLeft[l] = w.stepsLeft;
        float amplitude = 1.0f;
        for (int i = 0; i < FlowAngleField::mostOctaves; ++i, amplitude *= 0.5f)
            weight[i][l] = i < w.octaves ? amplitude : 0.0f;
        for (auto& lane : held)
            lane[l] = 0;
        // Room for every step, and one more for the lane's writes once it is done.
        out[l] = w.out;
        w.out->resize ((size_t)w.stepsLeft + 2);
        cursor[l] = w.out->data() + 1;
        holding |= 1 << l;
    }

    // The lanes whose walkers are done.
    int finished() const noexcept { return holding & ~V::maskBits (stepsLeft > 0); }

    // Cuts lane l's points to those its walker took, and empties the lane.
    void release (int l) noexcept
    {
        out[l]->resize ((size_t)(cursor[l] - out[l]->data()));
        out[l] = nullptr;
        cursor[l] = &spare;
        holding &= ~(1 << l);
    }

    bool busy() const noexcept { return holding != 0; }

    // One step of every lane whose walker is not yet done, in parts, so that the steps of several
    // groups, each a long chain of dependent values, are worked out side by side: begin, then each
    // noise lane from (unsnapped ? 1 : 0) to octaves, then turn, then move.
    struct Step
    {
        I active;
        int activeBits;
        F nx, ny, sum, bend;
    };

    int noiseLanesFrom (bool unsnapped) const noexcept { return unsnapped ? 1 : 0; }
    int noiseLanesTo() const noexcept { return octaves; }

    void begin (const FieldLanes<W>& f, Step& s) noexcept
    {
        s.active = stepsLeft > 0;
        s.activeBits = V::maskBits (s.active);
        if (s.activeBits == 0)
            return;
        stepsLeft = stepsLeft + s.active;
        s.nx = x + f.offsetX;
        s.ny = y + f.offsetY;
        if (f.field.rotated)
        {
            const F dx = s.nx - f.pivotX, dy = s.ny - f.pivotY;
            const F c = f.cosRotation, sin = f.sinRotation;
            s.nx = (c * dx - sin * dy) + f.pivotX;
            s.ny = (sin * dx + c * dy) + f.pivotY;
        }
        s.sum = s.bend = V::splat (0.0f);
    }

    void sample (int lane, const FieldLanes<W>& f, Step& s) noexcept
    {
        if (s.activeBits == 0)
            return;
        const F scale = f.scales[lane];
        const F px = (scale * s.nx) * f.zoom, py = (scale * s.ny) * f.zoom;
        const F floorX = V::cellFloor (px), floorY = V::cellFloor (py);
        const I cx = V::truncated (floorX), cy = V::truncated (floorY);
        const I same = (cx == cellX[lane]) & (cy == cellY[lane]) & held[lane];
        const int stale = s.activeBits & ~V::maskBits (same);
        if (stale != 0)
            refresh (lane, f.field.laneSeeds[lane], cx, cy, stale);
        const F sx = V::smooth (px - floorX), sy = V::smooth (py - floorY);
        const F v00 = c00[lane], v10 = c10[lane], v01 = c01[lane], v11 = c11[lane];
        const F top = v00 + (v10 - v00) * sx;
        const F bottom = v01 + (v11 - v01) * sx;
        const F n = top + (bottom - top) * sy;
        if (lane == 0)
            s.bend = n;
        else // a lane past its line's octaves adds a zero
            s.sum = s.sum + (n - V::splat (0.5f)) * weight[lane - 1];
    }

    void turn (const FieldLanes<W>& f, bool unsnapped, Step& s) noexcept
    {
        if (s.activeBits == 0)
            return;
        F angle = f.turn + ((s.sum / total) * V::splat (twoPi)) * f.spread;
        if (!unsnapped)
            angle = V::snapToEightDirections (angle, f.curvinessMin + f.curviness * s.bend);
        s.sum = V::select (backward, angle + V::splat (pi), angle); // the angle from here on
    }

    void move (const FieldLanes<W>& f, const Step& s) noexcept
    {
        if (s.activeBits == 0)
            return;
        const F angle = s.sum;
        const F across = V::fastSin (angle + V::splat (halfPi)), along = V::fastSin (angle);
        x = V::select (s.active, x + across * stepLength, x);
        y = V::select (s.active, y + along * stepLength, y);

        // Every lane writes its point; only a lane not yet done moves on past it.
        for (int l = 0; l < W; ++l)
        {
            *cursor[l] = {x[l], y[l]};
            cursor[l] += (s.activeBits >> l) & 1;
        }
        const I inside = ((x >= f.left) & (x <= f.right)) & ((y >= f.top) & (y <= f.bottom));
        const I leaving = (~inside & wasInside) & s.active;
        wasInside = wasInside | inside;
        stepsLeft = ~leaving & stepsLeft;
    }

private:
    static constexpr int noiseLanes = FlowAngleField::mostOctaves + 1;

    // The corners of the walkers' new cells in one noise lane.
    void refresh (int lane, std::uint32_t seed, I cx, I cy, int stale) noexcept
    {
        for (int l = 0; l < W; ++l)
            if ((stale & (1 << l)) != 0)
            {
                const auto ix = (std::uint32_t)cx[l], iy = (std::uint32_t)cy[l];
                cellX[lane][l] = cx[l];
                cellY[lane][l] = cy[l];
                held[lane][l] = -1;
                c00[lane][l] = hashCorner (seed, ix, iy);
                c10[lane][l] = hashCorner (seed, ix + 1u, iy);
                c01[lane][l] = hashCorner (seed, ix, iy + 1u);
                c11[lane][l] = hashCorner (seed, ix + 1u, iy + 1u);
            }
    }

    F x, y, stepLength, total;
    I backward, wasInside, stepsLeft;
    // Octave i's amplitude where the lane's line has the octave, else 0.
    F weight[FlowAngleField::mostOctaves];
    int octaves = 1, holding = 0; // a bit a lane with a walker
    std::vector<juce::Point<float>>* out[(size_t)W];
    juce::Point<float>* cursor[(size_t)W];
    juce::Point<float> spare;
    I cellX[noiseLanes], cellY[noiseLanes], held[noiseLanes];
    F c00[noiseLanes], c10[noiseLanes], c01[noiseLanes], c11[noiseLanes];
};

// Steps every walker, begun, in groups of W lanes taken in turn: each lane, once its walker is done,
// takes the next.
template <int W, int groups>
void walkInLanes (const FlowAngleField& field, const juce::Rectangle<float>& bounds, FlowWalker* walkers,
                  int count, bool unsnapped)
{
    WalkerLanes<W> lanes[(size_t)groups];
    const FieldLanes<W> broadcast (field, bounds);
    int mostOctaves = 1;
    for (int w = 0; w < count; ++w)
        mostOctaves = std::max (mostOctaves, walkers[w].octaves);
    int next = 0;
    for (auto& group : lanes)
    {
        group.start (mostOctaves);
        for (int l = 0; l < W && next < count; ++l)
            group.take (l, field, walkers[next++]);
    }
    for (bool any = true; any;)
    {
        // Every group's step, part by part.
        typename WalkerLanes<W>::Step steps[(size_t)groups];
        for (int g = 0; g < groups; ++g)
            lanes[g].begin (broadcast, steps[g]);
        for (int lane = lanes[0].noiseLanesFrom (unsnapped); lane <= lanes[0].noiseLanesTo(); ++lane)
            for (int g = 0; g < groups; ++g)
                lanes[g].sample (lane, broadcast, steps[g]);
        for (int g = 0; g < groups; ++g)
            lanes[g].turn (broadcast, unsnapped, steps[g]);
        for (int g = 0; g < groups; ++g)
            lanes[g].move (broadcast, steps[g]);
        any = false;
        for (auto& group : lanes)
        {
            if (!group.busy())
                continue;
            const int done = group.finished();
            for (int l = 0; l < W && done != 0; ++l)
                if ((done & (1 << l)) != 0)
                {
                    group.release (l);
                    if (next < count)
                        group.take (l, field, walkers[next++]);
                }
            any = group.busy() || any;
        }
    }
}
} // namespace
} // namespace qs::gui::flowLanes
#endif
