/*
 * Computes repeatable two-dimensional noise and turns it into the angle a flow line follows at a
 * point. The tables must be filled by reset before anything samples them or builds an angle field,
 * since the field copies seeds when it is constructed. An angle query moves the point into the
 * noise plane, sums octaves of the chosen noise around the frame's base turn, and may then pull
 * the result towards one of eight directions. Hashed noise can keep its cell corners in storage
 * owned by the caller, which leaves the noise object unchanged while sampling.
 */
#include "gui/art/FlowNoise.h"

#include "gui/art/ArtSettings.h"

#include <algorithm>
#include <cmath>

namespace qs::gui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Slope is zero at 0 and 1, so neighbouring cells meet without a crease; 0.25 becomes 0.15625 and
// 0.5 stays 0.5.
float smooth (float t) noexcept
{
    return t * t * (3.0f - 2.0f * t);
}

// Mixes along x on both rows, then between the rows along y. With fx and fy in 0 to 1 the result
// stays within the range of the four corners.
float blend (float v00, float v10, float v01, float v11, float fx, float fy) noexcept
{
    const float sx = smooth (fx), sy = smooth (fy);
    const float top = v00 + (v10 - v00) * sx, bottom = v01 + (v11 - v01) * sx;
    return top + (bottom - top) * sy;
}
} // namespace

// Starts from fixed constants, so every call gives the same tables. Changing a constant or the
// order of draws changes every picture.
void FlowNoise::reset() noexcept
{
    std::uint32_t x = 0x12345678u;
    for (auto& seed : seeds)
    {
        x = 1103515245u * x + 12345u;
        seed = x;
    }
    for (int i = 0; i < 256; ++i)
        perm[i] = (unsigned char)i;
    std::uint32_t a = 0xDEADBEEFu;
    // A Fisher-Yates shuffle: swaps keep each of 0 to 255 in the table exactly once. The draw uses
    // the upper 16 bits because the low bits of such a generator repeat after short periods.
    for (int i = 255; i >= 1; --i)
    {
        a = 1103515245u * a + 12345u;
        const auto j = (int)((a >> 16) % (std::uint32_t) (i + 1));
        std::swap (perm[i], perm[j]);
    }
    // The second copy lets a lookup add a byte to a table entry without wrapping: the largest sum,
    // 255 + 255 = 510, is still inside.
    for (int i = 0; i < 256; ++i)
        perm[256 + i] = perm[i];
    std::uint32_t b = 0xCAFEBABEu;
    for (auto& value : values)
    {
        b = pcgHash (b);
        value = (float)((double)b * (1.0 / 4294967296.0));
    }
}

float FlowNoise::permutationNoise (float x, float y, std::uint32_t seed) const noexcept
{
    const float fxFloor = std::floor (x), fyFloor = std::floor (y);
    // Goes through a signed integer because converting a negative float straight to unsigned is
    // undefined. Cell -1 then wraps to 255 under the mask below, so the pattern continues across
    // zero and repeats every 256 cells.
    const auto ix = (std::uint32_t) (std::int32_t)fxFloor, iy = (std::uint32_t) (std::int32_t)fyFloor;
    const std::uint32_t X = (seed + ix) & 255u, Y = (seed + iy) & 255u;
    const auto v = [&] (std::uint32_t dx, std::uint32_t dy)
    { return values[perm[perm[(Y + dy) & 255u] + ((X + dx) & 255u)]]; };
    return blend (v (0, 0), v (1, 0), v (0, 1), v (1, 1), x - fxFloor, y - fyFloor);
}

float FlowNoise::hashNoise (float x, float y, std::uint32_t seed) const noexcept
{
    const float fxFloor = std::floor (x), fyFloor = std::floor (y);
    const auto ix = (std::uint32_t) (std::int32_t)fxFloor, iy = (std::uint32_t) (std::int32_t)fyFloor;
    // The cell numbers are not masked to 256 as in permutationNoise; each corner is hashed when
    // needed and no table is read.
    const auto v = [&] (std::uint32_t dx, std::uint32_t dy) { return hashCorner (seed, ix + dx, iy + dy); };
    return blend (v (0, 0), v (1, 0), v (0, 1), v (1, 1), x - fxFloor, y - fyFloor);
}

namespace
{
// std::floor's value without the call where the truncation fits: one less below it.
inline float cellFloor (float v) noexcept
{
    // Written as a negated comparison so that NaN also takes this branch; converting NaN or a
    // value beyond the int range would be undefined.
    if (!(std::abs (v) < 2147483648.0f))
        return std::floor (v);
    const float t = (float)(std::int32_t)v;
    // Truncation goes towards zero, so -1.5 gives -1, which is above v and drops to -2. A whole -2
    // stays.
    return t > v ? t - 1.0f : t;
}
} // namespace

float FlowNoise::keptHashNoise (FlowNoiseCells& cells, int k, float x, float y,
                                std::uint32_t seed) const noexcept
{
    const float fxFloor = cellFloor (x), fyFloor = cellFloor (y);
    const auto ix = (std::int32_t)fxFloor, iy = (std::int32_t)fyFloor;
    // Moving from x = 3.2 to 3.9 stays in cell 3 and reuses its corners. The seed is not compared,
    // so a caller that changes a lane's seed must first mark the lane invalid.
    if (cells.valid[k] == 0 || cells.ix[k] != ix || cells.iy[k] != iy)
    {
        const auto cx = (std::uint32_t)ix, cy = (std::uint32_t)iy;
        cells.ix[k] = ix;
        cells.iy[k] = iy;
        cells.valid[k] = -1;
        cells.c00[k] = hashCorner (seed, cx, cy);
        cells.c10[k] = hashCorner (seed, cx + 1u, cy);
        cells.c01[k] = hashCorner (seed, cx, cy + 1u);
        cells.c11[k] = hashCorner (seed, cx + 1u, cy + 1u);
    }
    return blend (cells.c00[k], cells.c10[k], cells.c01[k], cells.c11[k], x - fxFloor, y - fyFloor);
}

float FlowNoise::sample (unsigned type, float x, float y, std::uint32_t seed, FlowNoiseCells& cells,
                         int lane) const noexcept
{
    // Other noise types and lanes out of range fall through to plain sampling, and cells is left
    // untouched.
    if (type == 1 && lane >= 0 && lane < FlowNoiseCells::lanes)
        return keptHashNoise (cells, lane, x, y, seed);
    return sample (type, x, y, seed);
}

float FlowNoise::simplexNoise (float x, float y, std::uint32_t seed) const noexcept
{
    constexpr float F = 0.36602542f, G = 0.21132487f;
    // Skewing turns the triangular grid into squares, so floor can find the cell; G then takes the
    // cell's corner back to the unskewed plane.
    const float s = (x + y) * F;
    const float fi = std::floor (x + s), fj = std::floor (y + s);
    const float t = (fi + fj) * G;
    const float x0 = x - (fi - t), y0 = y - (fj - t);
    // Chooses which of the square's two triangles holds the point, and so its middle corner. A tie
    // takes the step in j.
    const std::uint32_t i1 = x0 > y0 ? 1u : 0u, j1 = x0 > y0 ? 0u : 1u;
    const auto i = (std::uint32_t) (std::int32_t)fi, j = (std::uint32_t) (std::int32_t)fj;
    const auto hash = [&] (std::uint32_t di, std::uint32_t dj)
    { return (unsigned)perm[((seed + i + di) & 255u) + perm[((seed + j) & 255u) + dj]]; };
    const auto corner = [] (unsigned h, float u, float v)
    {
        // A corner's weight falls to zero at squared distance 0.5, so it fades out before being
        // dropped. The low three bits of h choose among eight gradients: h = 0 gives 2v + u, h = 7
        // gives -2u - v.
        const float tt = 0.5f - u * u - v * v;
        if (tt < 0.0f)
            return 0.0f;
        const float p = (h & 4u) != 0 ? u : v, q = (h & 4u) != 0 ? v : u;
        const float term = ((h & 2u) != 0 ? -2.0f * p : 2.0f * p) + ((h & 1u) != 0 ? -q : q);
        return tt * tt * tt * tt * term;
    };
    const float n = corner (hash (0, 0), x0, y0) +
                    corner (hash (i1, j1), x0 - (float)i1 + G, y0 - (float)j1 + G) +
                    corner (hash (1, 1), x0 - 1.0f + 2.0f * G, y0 - 1.0f + 2.0f * G);
    // Centres the sum on 0.5. At x = y = 0 the first corner's gradient term is zero and the other
    // two are out of reach, which gives exactly 0.5.
    return 35.0f * n + 0.5f;
}

float FlowNoise::cellularNoise (float x, float y, std::uint32_t seed) const noexcept
{
    const float fxFloor = std::floor (x), fyFloor = std::floor (y);
    const auto ix = (std::uint32_t) (std::int32_t)fxFloor, iy = (std::uint32_t) (std::int32_t)fyFloor;
    const float fx = x - fxFloor, fy = y - fyFloor;
    // Any start above 2 would do: the point in the centre cell is at most 1 away on each axis, so
    // its squared distance replaces this value.
    float best = 10.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const std::uint32_t C = (seed + ix + (std::uint32_t)dx) & 255u;
            const std::uint32_t R = (seed + iy + (std::uint32_t)dy) & 255u;
            // Points are placed relative to the sampled cell, so adding dx and dy makes them
            // comparable with fx and fy.
            const float px = values[perm[C + perm[R]]] + (float)dx;
            const float py = values[perm[((unsigned)perm[(R + 17u) & 255u] + 255u) & (C + 37u)]] + (float)dy;
            best = std::min (best, (fx - px) * (fx - px) + (fy - py) * (fy - py));
        }
    // Comparing squares leaves one root to take; distances above 1 are flattened to 1.
    return juce::jlimit (0.0f, 1.0f, std::sqrt (best));
}

float FlowNoise::sample (unsigned type, float x, float y, std::uint32_t seed) const noexcept
{
    switch (type)
    {
    case 1:
        return hashNoise (x, y, seed);
    case 2:
        return simplexNoise (x, y, seed);
    case 3:
    {
        // Folds the noise into ridges that peak where it crosses 0.5: a value of 0.5 gives 1, 0.75
        // gives 0.25, and 0 or 1 gives 0.
        const float r = 1.0f - std::abs (2.0f * permutationNoise (x, y, seed) - 1.0f);
        return r * r;
    }
    case 4:
        // The same fold the other way up, with valleys at 0.5: 0.75 gives 0.5.
        return std::abs (2.0f * permutationNoise (x, y, seed) - 1.0f);
    case 5:
        return cellularNoise (x, y, seed);
    case 6:
        // Cuts the noise into flat terraces: 0.5 gives floor (3) / 5 = 0.6.
        return std::floor (6.0f * permutationNoise (x, y, seed)) / 5.0f;
    case 7:
    {
        const float d = std::hypot (x - 128.0f, y - 128.0f);
        const float a = std::atan2 (y - 128.0f, x - 128.0f);
        // Spiral arms around (128, 128). The angle's factor must be whole, so that the sine meets
        // itself where atan2 jumps from pi to -pi. The seed shifts the phase.
        const float u = std::sin (0.05f * d + 3.0f * a + 0.01f * (float)seed);
        return (0.5f * u + 0.5f) * 0.6f + 0.4f * permutationNoise (x / 2.0f, y / 2.0f, seed);
    }
    default:
        return permutationNoise (x, y, seed);
    }
}

// Copies the frame's values but holds the noise by reference, so the noise must outlive the field
// and the frame need not. Build a new field when the frame or its settings change.
FlowAngleField::FlowAngleField (const FlowNoise& n, const ArtFrameInput& frame) noexcept
    : noise (n), offsetX (frame.offsetX), offsetY (frame.offsetY), pivotX (frame.pivotX),
      pivotY (frame.pivotY), cosRotation (frame.cosRotation), sinRotation (frame.sinRotation),
      rotated (std::abs (frame.rotation) > 0.001f)
{
    const auto& s = frame.settings;
    // A negative setting becomes a very large unsigned value and so lands on the default noise.
    type = (unsigned)s.noiseType;
    zoom = frame.zoom;
    // At fieldSpread 0 this is 1, and noise from 0 to 1 then swings the angle half a turn either
    // way.
    spread = 0.8f * frame.fieldSpread + 1.0f;
    // The part of the angle shared by every point: audio tilt, slow drift with time, and an offset
    // counted in half turns.
    turn = s.lineAudioTilt * frame.level + 0.01f * frame.time + pi * s.animationOffset;
    curvinessMin = s.curvinessMin;
    curviness = s.curvinessMax - s.curvinessMin;
    frequency = (0.6f * frame.fieldDetail + 0.6f) * 0.005f;
    scales[0] = 0.002f;
    // Octaves 0 to 7 use the seeds before this one, so the curviness does not share a seed with
    // them.
    laneSeeds[0] = noise.seeds[10];
    float f = frequency, amplitude = 1.0f, total = 0.0f;
    // Each octave doubles the frequency and halves the amplitude; totals become 1, 1.5, 1.75 and
    // so on. The doubling must match the loop over f in angleAt, or the two paths there would give
    // different angles.
    for (int i = 0; i < mostOctaves; ++i)
    {
        scales[1 + i] = f;
        laneSeeds[1 + i] = noise.seeds[i];
        total += amplitude;
        totals[i] = total;
        f *= 2.0f;
        amplitude *= 0.5f;
    }
}

float FlowAngleField::angleAt (float x, float y, int octaves, bool unsnapped,
                               FlowNoiseCells* cells) const noexcept
{
    // The same move as toNoisePlane, with the same rotation threshold; change both together or
    // they will disagree about where a page point lies.
    x += offsetX;
    y += offsetY;
    if (rotated)
    {
        const float dx = x - pivotX, dy = y - pivotY;
        x = cosRotation * dx - sinRotation * dy + pivotX;
        y = sinRotation * dx + cosRotation * dy + pivotY;
    }
    float f = frequency, amplitude = 1.0f, sum = 0.0f, total = 0.0f;
    // Octave counts outside 1 to mostOctaves have no lane or total, so they take the general loop
    // below.
    if (type == 1 && cells != nullptr && octaves >= 1 && octaves <= mostOctaves)
    {
        // The hashed noise of every octave and the curviness, through the kept cells.
        for (int i = 0; i < octaves; ++i)
        {
            const float s = scales[1 + i];
            const float n = noise.sample (type, s * x * zoom, s * y * zoom, laneSeeds[1 + i], *cells, 1 + i);
            sum += (n - 0.5f) * amplitude;
            amplitude *= 0.5f;
        }
        // Dividing by the summed amplitudes keeps the swing the same for any octave count: more
        // octaves add detail, not range.
        const float angle = turn + sum / totals[octaves - 1] * twoPi * spread;
        if (unsnapped)
            return angle;
        const float c =
            noise.sample (type, scales[0] * x * zoom, scales[0] * y * zoom, laneSeeds[0], *cells, 0);
        return snapAngleToEightDirections (angle, curvinessMin + curviness * c);
    }
    for (int i = 0; i < octaves; ++i)
    {
        const float n = noise.sample (type, f * x * zoom, f * y * zoom, noise.seeds[i % 32]);
        sum += (n - 0.5f) * amplitude;
        total += amplitude;
        f *= 2.0f;
        amplitude *= 0.5f;
    }
    // With no octaves the total is zero; the test avoids 0 / 0 and leaves the base turn alone.
    const float angle = turn + (total > 0.0f ? sum / total : 0.0f) * twoPi * spread;
    // Unsnapped angles have no use for curviness, so its extra noise sample is skipped.
    if (unsnapped)
        return angle;
    const float c = noise.sample (type, scales[0] * x * zoom, scales[0] * y * zoom, laneSeeds[0]);
    return snapAngleToEightDirections (angle, curvinessMin + curviness * c);
}

juce::Point<float> toNoisePlane (const ArtFrameInput& frame, float x, float y) noexcept
{
    x += frame.offsetX;
    y += frame.offsetY;
    // The offset comes first, so the pivot is a point in the shifted plane. Rotations of 0.001
    // radians or less are treated as none.
    if (std::abs (frame.rotation) > 0.001f)
    {
        const float dx = x - frame.pivotX, dy = y - frame.pivotY;
        x = frame.cosRotation * dx - frame.sinRotation * dy + frame.pivotX;
        y = frame.sinRotation * dx + frame.cosRotation * dy + frame.pivotY;
    }
    return {x, y};
}

float FlowNoise::angleAt (const ArtFrameInput& frame, float x, float y, int octaves, bool unsnapped,
                          FlowNoiseCells* cells) const noexcept
{
    return FlowAngleField (*this, frame).angleAt (x, y, octaves, unsnapped, cells);
}

namespace
{
constexpr float quarter = pi / 4.0f;
// The float value of twoPi widened, not a closer one, so the remainder agrees with std::fmod on
// floats.
constexpr double turnInDoubles = (double)twoPi;

// The angle's remainder after whole turns, in [0, twoPi), as std::fmod and one turn more below
// zero give it.
float wrapToTurn (float a) noexcept
{
    if (!(std::abs (a) < snapWrapsExactlyBelow))
    {
        const float c = std::fmod (a, twoPi);
        return c < 0.0f ? c + twoPi : c;
    }
    const double v = a, q = v * (1.0 / turnInDoubles);
    // Floors q, since the cast alone truncates: for a = -1, q is about -0.16, n goes from 0 to -1,
    // and the result is about 5.28.
    double n = (double)(std::int32_t)q;
    if (n > q)
        n -= 1.0;
    // The count is at most one off: each way back is exact. Only an angle just below zero rounds
    // (once, as the float sum would), and may come to a whole turn.
    double r = v - n * turnInDoubles;
    if (r < 0.0)
        r += turnInDoubles;
    else if (r >= turnInDoubles && std::abs (v) >= 1.0)
        r -= turnInDoubles;
    return (float)r;
}
} // namespace

// Splits the angle into its nearest eighth of a turn, d, and a remainder c, then scales c down.
// Curviness 0 returns d itself and 1 leaves a soft pull towards it: an angle of 1.0 gives about
// 0.785 with k = 0 and 0.908 with k = 1. Whole turns are dropped from the result.
float snapAngleToEightDirections (float a, float k) noexcept
{
    float c = wrapToTurn (a);
    // std::round of a share at or above 0, without the call: the fraction after truncation is exact.
    const float share = c / quarter, whole = (float)(std::int32_t)share;
    const float d = (whole + (float)(share - whole >= 0.5f)) * quarter;
    c -= d;
    if (c > pi)
        c -= twoPi;
    else if (c < -pi)
        c += twoPi;
    // Runs from 0 on a direction to 1 halfway to the next, where c is pi / 8.
    const float e = 2.0f * std::abs (c) / quarter;
    // At k = 1 the factor reaches 1 halfway between directions, so the angle passes from one to
    // the next without a jump. The second term vanishes at k = 0 and k = 1 and in between keeps
    // some slope close to a direction.
    return d + c * (k * e * e * (3.0f - 2.0f * e) + 0.5f * k * (1.0f - k));
}

} // namespace qs::gui
