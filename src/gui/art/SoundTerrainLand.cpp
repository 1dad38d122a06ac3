// The land of the Sound Terrain mode: a fixed value-noise world, the swell, the note ranges and
// the ripples the sound adds to it, and the mode's audio state.
#include "gui/art/SoundTerrainMode.h"

#include <cmath>

namespace qs::gui
{
using namespace soundTerrain;

namespace
{
// Readings pass through here before they reach the smoothed values in updateAudio. Those feed back
// into themselves from frame to frame, so a single NaN would otherwise stay for good.
float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}
} // namespace

// Returns the vector from the nearest point of the outline to the given point; its length is the
// distance. With no vertices the outline is a straight segment reaching size to each side of the
// centre. For a size of 2 along x, a centre at 0 and the point (3, 1), h is clamped to 2 and the
// result is (1, 1).
juce::Point<float> RippleSource::offsetFromOutline (float px, float pz) const noexcept
{
    if (vertexCount <= 0)
    {
        const float h = clampf ((px - centreX) * directionCos + (pz - centreZ) * directionSin, -size, size);
        return {px - centreX - directionCos * h, pz - centreZ - directionSin * h};
    }
    juce::Point<float> best;
    float bestSquared = std::numeric_limits<float>::max();
    for (int i = 0; i < vertexCount; ++i)
    {
        // t is how far along the edge the nearest point lies. Clamping it to 0..1 stops at the
        // corners instead of running on along the edge's infinite line.
        const float t =
            clampf (((px - vertexX[i]) * edgeX[i] + (pz - vertexZ[i]) * edgeZ[i]) * inverseLengthSquared[i],
                    0.0f, 1.0f);
        const float ox = px - vertexX[i] - edgeX[i] * t, oz = pz - vertexZ[i] - edgeZ[i] * t;
        const float squared = ox * ox + oz * oz;
        // Squared lengths are enough to compare, which saves a root for each edge. On a tie the
        // earlier edge wins.
        if (squared < bestSquared)
        {
            bestSquared = squared;
            best = {ox, oz};
        }
    }
    return best;
}

SoundTerrainMode::SoundTerrainMode()
    : profile ((size_t)kColumns, 0.0f), hold ((size_t)kColumns, 0.0f),
      history ((size_t)(kColumns * kHistoryRows), 0.0f)
{
    // A fixed shuffle, so the world is the same on every run.
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = (unsigned char)i;
    std::uint32_t c = 1234567u;
    for (int i = 255; i >= 1; --i)
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each platform.
        c = c * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out.
        // The modulus gives j in 0..i, as a Fisher-Yates shuffle needs.
        const auto j = (int)((c >> 8) % (std::uint32_t) (i + 1));
        std::swap (table[i], table[j]);
    }
    // The table is stored twice in a row, so that a lookup such as perm[perm[a] + k], with k up to
    // 256, needs no second wrap. The lattice is built from it and must come after it.
    for (int k = 0; k < 512; ++k)
        perm[k] = table[k & 255];
    lattice.build (perm);
}

float SoundTerrainMode::uniform() noexcept
{
    return std::min (random.nextFloat(), 0.9999999f);
}

// Box-Muller: two uniform draws make one normal value. The floor under u keeps the logarithm
// finite at 0 and limits the result to about 5.3 either way.
float SoundTerrainMode::gaussian() noexcept
{
    const float u = uniform(), v = uniform();
    return std::sqrt (-2.0f * std::log (std::max (u, 0.000001f))) * std::cos (2.0f * pi * v);
}

float SoundTerrainMode::valueNoise (float x, float y) const noexcept
{
    return lattice.value (x, y);
}

float SoundTerrainMode::fractalNoise (float x, float y, int octaves) const noexcept
{
    return lattice.fractal (x, y, octaves, wideForms);
}

namespace
{
// The base land's lattice point and height from its noise.
void baseLatticePoint (float x, float z, float& u, float& v) noexcept
{
    // One step in noise space is about 22 land units here, against about 2.4 for the detail at
    // 0.42. baseHeight, heightParts and coarseHeights share this mapping so that their base land
    // agrees.
    u = 0.045f * x + 31.0f;
    v = 0.045f * z - 17.0f;
}

float baseFromNoise (float n) noexcept
{
    return (n - 0.5f) * 3.2f;
}
} // namespace

float SoundTerrainMode::baseHeight (float x, float z) const noexcept
{
    float u = 0, v = 0;
    baseLatticePoint (x, z, u, v);
    return baseFromNoise (fractalNoise (u, v, 3));
}

float SoundTerrainMode::detailHeight (float x, float z) const noexcept
{
    float detail = 0, base = 0;
    heightParts<1> (&x, &z, &detail, &base);
    return detail;
}

// Gives detail and base apart, because the swell scales the detail alone. A calm sound takes the
// first path, without warp. Above an agitation of 0.01 the sampling point is bent first, and above
// 0.05 a fine grain is added on top.
template <int N>
void SoundTerrainMode::heightParts (const float* x, const float* z, float* detail, float* base) const noexcept
{
    // Each stage's noises are taken side by side: the base with the first step of the warp or,
    // where there is no warp, with the detail; the detail with its fine grain.
    constexpr auto n = (std::size_t)N;
    float u[n], v[n], bu[n], bv[n], px[n], py[n], noise[n], baseNoise[n];
    const float g = audio.agitation, w = audio.warpPhase;
    const int octaves = audio.detailOctaves;
    for (int p = 0; p < N; ++p)
    {
        u[p] = 0.42f * x[p];
        v[p] = 0.42f * z[p];
        baseLatticePoint (x[p], z[p], bu[p], bv[p]);
    }
    // Written as a negation so that a NaN agitation also takes the plain path.
    if (!(g > 0.01f))
    {
        lattice.fractalPairs<N> (u, v, octaves, bu, bv, 3, noise, baseNoise, wideForms);
        for (int p = 0; p < N; ++p)
        {
            detail[p] = (noise[p] - 0.47f) * 1.15f;
            base[p] = baseFromNoise (baseNoise[p]);
        }
        return;
    }
    for (int p = 0; p < N; ++p)
    {
        px[p] = 1.07f * u[p] + 0.6f * w;
        py[p] = 1.07f * v[p];
    }
    lattice.fractalPairs<N> (px, py, 2, bu, bv, 3, noise, baseNoise, wideForms);
    for (int p = 0; p < N; ++p)
    {
        base[p] = baseFromNoise (baseNoise[p]);
        // u is bent first, and the noise that bends v is then sampled at the new u. Swapping the
        // two steps would change the shape of the land.
        u[p] += 0.9f * g * (noise[p] - 0.5f);
        px[p] = 1.07f * u[p];
        py[p] = 1.07f * v[p] - 0.5f * w;
    }
    lattice.fractals<N> (px, py, 2, noise, wideForms);
    for (int p = 0; p < N; ++p)
        v[p] += 0.9f * g * (noise[p] - 0.5f);
    // The grain's strength goes with g squared, so at this threshold its factor is just 0.12 *
    // 0.0025 = 0.0003 and it sets in without a visible step.
    if (g > 0.05f)
    {
        float grain[n];
        for (int p = 0; p < N; ++p)
        {
            px[p] = 6.2f * u[p] - 2.0f * w;
            py[p] = 6.2f * v[p] + 1.6f * w;
        }
        lattice.fractalPairs<N> (u, v, octaves, px, py, 2, noise, grain, wideForms);
        for (int p = 0; p < N; ++p)
            detail[p] = (noise[p] - 0.47f) * 1.15f + (grain[p] - 0.5f) * 0.12f * g * g;
        return;
    }
    lattice.fractals<N> (u, v, octaves, noise, wideForms);
    for (int p = 0; p < N; ++p)
        detail[p] = (noise[p] - 0.47f) * 1.15f;
}

// Turns a land point about the camera's centre into view coordinates: x is sideways, y is forward.
// The centre itself lands at (0, kViewCentreForward). toLand is the exact inverse, so a change to
// either needs the same change in the other.
juce::Point<float> SoundTerrainMode::toView (float x, float z) const noexcept
{
    const float dx = x - camera.cx, dz = z - camera.cz;
    return {dx * view.cosH - dz * view.sinH, dz * view.cosH + dx * view.sinH + kViewCentreForward};
}

juce::Point<float> SoundTerrainMode::toLand (float r, float f) const noexcept
{
    const float b = f - kViewCentreForward;
    return {camera.cx + r * view.cosH + b * view.sinH, camera.cz - r * view.sinH + b * view.cosH};
}

float SoundTerrainMode::landHeight (float x, float z) const noexcept
{
    const auto v = toView (x, z);
    return landHeightAt (x, z, v.x, v.y);
}

// For callers that already hold both the land and the view coordinates of a point, which saves the
// rotation. The two pairs must name the same point, since the terrain is read from one and the
// note lift from the other.
float SoundTerrainMode::landHeightAt (float x, float z, float r, float f) const noexcept
{
    return landHeightWithLift (x, z, noteLiftAt (r, f));
}

float SoundTerrainMode::noteLiftAt (float r, float f) const noexcept
{
    return noteLiftOfRange (noteRangeAt (r, f), r, f);
}

float SoundTerrainMode::noteLiftOfRange (float n, float r, float f) const noexcept
{
    // Where no note has raised anything the noise is skipped; a NaN range ends here too.
    if (!(n > 0.002f))
        return 0.0f;
    // The texture is fixed to the view and travels with the drift, like the ranges.
    float q = fractalNoise (0.8f * r + 11.0f, 0.8f * (f - audio.driftOffset) - 4.0f, 3);
    // Folds the noise so that its middle value becomes a crest: 0.5 gives 1, while 0.25 and 0.75
    // both give 0.5. A fold of 0.5 then scales the lift by 0.7 * 0.25 + 0.3 = 0.475, so valleys
    // keep at least 0.3 of it.
    q = 1.0f - std::abs (2.0f * q - 1.0f);
    // tanh levels off loud notes: with the fold within 0..1 the lift stays below 1.17 * noteLift,
    // however large n gets.
    return std::tanh (n / 0.9f) * 0.9f * (1.3f * noteLift) * (0.7f * q * q + 0.3f);
}

float SoundTerrainMode::landHeightWithLift (float x, float z, float lift) const noexcept
{
    float h = 0;
    landHeightsWithLift<1> (&x, &z, lift, &h);
    return h;
}

// The N points share one lift, so they should lie close together. Working them side by side lets
// the lattice take their noises in one go.
template <int N>
void SoundTerrainMode::landHeightsWithLift (const float* x, const float* z, float lift,
                                            float* heights) const noexcept
{
    constexpr auto n = (std::size_t)N;
    float detail[n], base[n];
    heightParts<N> (x, z, detail, base);
    // In silence the detail stands at 0.8 of its height. With level 1, no attack and full swell it
    // stands at 1.3.
    const float m = (0.5f * audio.level + 0.12f * audio.attack) * swell + 0.8f;
    for (int p = 0; p < N; ++p)
    {
        const float e = detail[p] * m + lift + ripples (x[p], z[p]);
        // The ground offset comes off before the scaling, so relief stretches the land about the
        // ground level and not about zero.
        heights[p] = (base[p] + e - view.groundOffset) * relief;
    }
}

// The template's body is in this source file, so the three-point form has to be instantiated here
// for other translation units to link against it.
template void SoundTerrainMode::landHeightsWithLift<3> (const float*, const float*, float,
                                                        float*) const noexcept;

float SoundTerrainMode::coarseHeight (float x, float z) const noexcept
{
    float h = 0;
    coarseHeights<1> (&x, &z, &h);
    return h;
}

// A cheaper stand for the land: two octaves of detail, with no warp, grain, attack, note lift or
// ripples. It follows the broad form and the slow swell, and differs from landHeight wherever
// those finer parts matter.
template <int N>
void SoundTerrainMode::coarseHeights (const float* x, const float* z, float* heights) const noexcept
{
    constexpr auto n = (std::size_t)N;
    float u[n], v[n], bu[n], bv[n], noise[n], baseNoise[n];
    for (int p = 0; p < N; ++p)
    {
        u[p] = 0.42f * x[p];
        v[p] = 0.42f * z[p];
        baseLatticePoint (x[p], z[p], bu[p], bv[p]);
    }
    lattice.fractalPairs<N> (u, v, 2, bu, bv, 3, noise, baseNoise, wideForms);
    for (int p = 0; p < N; ++p)
    {
        const float d = (noise[p] - 0.47f) * 1.15f;
        heights[p] =
            (d * (0.5f * audio.level * swell + 0.8f) + baseFromNoise (baseNoise[p]) - view.groundOffset) *
            relief;
    }
}

template void SoundTerrainMode::coarseHeights<3> (const float*, const float*, float*) const noexcept;

// The highest that base and detail reach for level and attack within 0..1; 0.62 is 0.5 + 0.12 from
// the swell in landHeightsWithLift and must follow it. Where the detail is negative, swelling
// deepens it, so the quiet value is the higher one: for d = -0.5 at full swell, -0.4 wins over
// -0.71. Note lift and ripples are left out.
float SoundTerrainMode::maxSwellHeight (float x, float z) const noexcept
{
    float d = 0, base = 0;
    heightParts<1> (&x, &z, &d, &base);
    return (base + std::max (d * (0.62f * swell + 0.8f), 0.8f * d) - view.groundOffset) * relief;
}

float SoundTerrainMode::noteRangeAt (float r, float f) const noexcept
{
    const float c = (bandHalfWidth + r) / (2.0f * bandHalfWidth) * (float)(kColumns - 1);
    // Off the sides of the band, or for a NaN position, there is no range. The test comes before
    // the cast, so the column index stays within the row.
    if (!(c >= 0.0f && c <= (float)(kColumns - 1)))
        return 0.0f;
    const int i = (int)c, i1 = std::min (i + 1, kColumns - 1);
    const float t = c - (float)i;
    const auto readRow = [&] (const float* row) { return row[i] + (row[i1] - row[i]) * t; };
    const float cur = readRow (profile.data());
    const float b = f - 1.2f;
    if (b <= 0.0f)
        return std::exp (4.0f * b) * cur;
    const float a = audio.rowFraction;
    // The newest row has moved off by rowFraction, and this gap is filled from the live profile.
    // The floor under the divisor covers the moments just after a row was stored.
    if (b <= a)
        return cur +
               (readRow (history.data() + audio.writeIndex * kColumns) - cur) * b / std::max (a, 0.0001f);
    const float u = (b - a) / kRowSpacing;
    const float g = std::floor (u);
    // Tested on the float, before the cast to int. The row that is next to be overwritten is never
    // read.
    if (g >= (float)(kHistoryRows - 2))
        return 0.0f;
    const int gi = (int)g;
    // The rows wrap round the ring; gi lies in 0..kHistoryRows - 3.
    const int back = audio.writeIndex - gi;
    const int newer = back < 0 ? back + kHistoryRows : back;
    const int older = newer == 0 ? kHistoryRows - 1 : newer - 1;
    const float v0 = readRow (history.data() + newer * kColumns),
                v1 = readRow (history.data() + older * kColumns);
    return v0 + (v1 - v0) * (u - g);
}

float SoundTerrainMode::ripples (float x, float z) const noexcept
{
    return rippleLanes.sum (x, z, wideForms);
}

// Size, base angle and mixed shape come from a hash of the note and the parameters' layout, so a
// note keeps them as long as the layout stays. Just the random turn, scaled by scatter, differs
// from one strike to the next.
RippleSource SoundTerrainMode::makeRippleSource (float note, float x, float z)
{
    const int b = (int)std::lround (note) & 255;
    const int q0 = 5 * b + audio.noteLayout + 185;
    // The inner index is wrapped to 0..255 and k is at most 89, so the outer index is at most 344,
    // within the doubled table.
    const auto hashed = [this, q0] (int k) { return (float)perm[perm[(q0 + k) & 255] + k] / 255.0f; };
    const float gs = hashed (89), ha = hashed (53);
    int shape = terrain.rippleShape < 0 ? 0 : terrain.rippleShape;
    // A setting of 4 or more lets the hash choose. A hash of exactly 1 would give 4, hence the
    // limit at 3.
    if (shape >= 4)
        shape = juce::jlimit (0, 3, (int)(hashed (11) * 4.0f));
    const float angle = gaussian() * 0.5f * clampf (terrain.scatter, 0.0f, 1.0f) + 2.0f * pi * ha;

    RippleSource s;
    s.directionCos = std::cos (angle);
    s.directionSin = std::sin (angle);
    if (shape == 0)
    {
        s.centreX = x;
        s.centreZ = z;
        s.size = gs * 1.3f + 0.9f;
        s.outerExtent = s.size;
        return s;
    }
    const int v = shape == 1 ? 3 : shape == 2 ? 4 : 6;
    const float radius = 0.9f * gs + 0.6f, inradius = std::cos (pi / (float)v) * radius;
    s.vertexCount = v;
    s.size = radius;
    // The polygon is moved back by its inradius so that the middle of one edge, the one from the
    // last vertex to the first, lies on the note's place. A square of radius 1 moves back by about
    // 0.71.
    s.centreX = x - inradius * s.directionCos;
    s.centreZ = z - inradius * s.directionSin;
    for (int i = 0; i < v; ++i)
    {
        const float a = angle + (float)(2 * i + 1) * pi / (float)v;
        s.vertexX[i] = s.centreX + radius * std::cos (a);
        s.vertexZ[i] = s.centreZ + radius * std::sin (a);
    }
    for (int i = 0; i < v; ++i)
    {
        const int n = (i + 1) % v;
        s.edgeX[i] = s.vertexX[n] - s.vertexX[i];
        s.edgeZ[i] = s.vertexZ[n] - s.vertexZ[i];
        s.inverseLengthSquared[i] =
            1.0f / std::max (s.edgeX[i] * s.edgeX[i] + s.edgeZ[i] * s.edgeZ[i], 1e-12f);
    }
    s.outerExtent = radius;
    s.innerExtent = inradius;
    return s;
}

// Takes in one frame of sound and returns an onset if the count has changed. The ripples age in
// here, so an onset has to be turned into a ripple after this call to start at age 0.
std::optional<SoundTerrainMode::Onset> SoundTerrainMode::updateAudio (float dt,
                                                                      const ArtAudioFeatures& features)
{
    const bool valid = features.valid != 0;
    const float t = std::max (dt, 0.0f);

    std::fill (profile.begin(), profile.end(), 0.0f);
    if (valid)
        for (int j = 0; j < kColumns; ++j)
        {
            const float rj = -bandHalfWidth + 2.0f * bandHalfWidth * (float)j / (float)(kColumns - 1);
            const float bj = (rj + 3.6f) / 7.2f;
            if (bj < 0.0f || bj > 1.0f)
                continue;
            // Band i has its centre at (i + 0.5) / 24. The middle, bj = 0.5, gives p = 11.5,
            // halfway between bands 11 and 12; at the ends both indices clamp to the same band.
            const float p = 24.0f * bj - 0.5f, fp = std::floor (p);
            const int i0 = juce::jlimit (0, 23, (int)fp), i1 = juce::jlimit (0, 23, (int)fp + 1);
            const float b0 = finiteOr (features.bands[i0], 0.0f), b1 = finiteOr (features.bands[i1], 0.0f);
            const float e = b0 + (b1 - b0) * (p - fp);
            profile[(size_t)j] = e * e;
        }
    // Keeps the peak since the last stored row, so a note shorter than the time between two rows
    // still leaves its range.
    for (int j = 0; j < kColumns; ++j)
        hold[(size_t)j] = std::max (hold[(size_t)j], profile[(size_t)j]);

    audio.rowFraction += clampf (t, 0.0f, 0.2f) * std::max (drift, 0.05f);
    // A long frame may store several rows; the bound ends the loop after one turn of the ring. The
    // index moves before the copy, because noteRangeAt takes writeIndex as the newest row.
    for (int rows = 0; audio.rowFraction >= kRowSpacing && rows < kHistoryRows; ++rows)
    {
        audio.writeIndex = (audio.writeIndex + 1) % kHistoryRows;
        std::copy (hold.begin(), hold.end(), history.begin() + audio.writeIndex * kColumns);
        std::copy (profile.begin(), profile.end(), hold.begin());
        audio.rowFraction -= kRowSpacing;
    }

    const float level = finiteOr (features.level, 0.0f);
    const float target = std::max (level, 0.0f);
    // Rises fast and falls slowly. The exponential form makes the result independent of the frame
    // rate: after 0.03 s a rise has covered about 63% of the way.
    const float tau = audio.level < target ? 0.03f : 0.35f;
    audio.level += (1.0f - std::exp (-t / tau)) * (target - audio.level);
    const float source = valid ? finiteOr (features.centroid, audio.brightness) : audio.brightness;
    audio.brightness += (1.0f - std::exp (-4.0f * t)) * (source - audio.brightness);
    const float agitation =
        valid ? clampf (1.3f * finiteOr (features.flatness, 0.0f) - 0.1f, 0.0f, 1.0f) : 0.0f;
    audio.agitation += (1.0f - std::exp (-t / 0.3f)) * (agitation - audio.agitation);
    // Jumps up at once with an onset and then decays with a time constant of 0.3 s.
    audio.attack = std::max (0.8f * (valid ? finiteOr (features.onsetEnvelope, 0.0f) : 0.0f),
                             audio.attack * std::exp (-t / 0.3f));
    for (auto& slot : rippleSlots)
        slot.age += t;

    // Compared for inequality, so a counter that starts again also registers. Several onsets
    // within one frame give a single one. A centroid of 0.5 becomes note 64, and a level of 0.4
    // becomes strength 0.6.
    if (valid && features.onsetCount != audio.lastOnsetCount)
    {
        audio.lastOnsetCount = features.onsetCount;
        return Onset{28.0f + 72.0f * clampf (finiteOr (features.onsetCentroid, 0.5f), 0.0f, 1.0f),
                     clampf (1.5f * level, 0.3f, 1.0f)};
    }
    return std::nullopt;
}

// Rebuilds the ripple lanes from the slots, with bounds squared in advance so that distances can
// be compared without roots. It must run after a slot changes and before land heights are read,
// since ripples() sums these lanes.
void SoundTerrainMode::buildActiveRipples()
{
    activeCount = 0;
    rippleLanes.clear();
    for (const auto& slot : rippleSlots)
    {
        if (slot.age > 7.0f)
            continue;
        const float w = std::exp (-0.55f * slot.age) * slot.strength;
        if (w < 0.001f)
            continue;
        ++activeCount;
        SoundTerrainRippleLanes::Ripple a;
        // Points into rippleSlots, so a slot must not be overwritten while its lane is in use.
        a.source = &slot.source;
        a.amplitude = w;
        a.radius = 0.9f * slot.age;
        a.outer = std::max (a.radius + 0.85f, 1.05f);
        a.inner = a.radius - 0.85f;
        const float outerReach = a.outer + slot.source.outerExtent;
        a.outerBound = outerReach * outerReach;
        const float innerReach = slot.source.innerExtent - a.outer;
        // A squared distance is never below -1, so that value stands for an empty zone.
        a.innerBound = slot.source.innerExtent > a.outer ? innerReach * innerReach : -1.0f;
        // Inside the running ring, where every point is more than 1.05 from the outline and
        // nearer to it than the ring's inner edge, nothing is added: with d the distance from
        // the centre, the outline distance lies between max(d - outer extent, inner extent - d)
        // and d + outer extent.
        const float extent = slot.source.outerExtent;
        // At age 5 the radius is 4.5 and the inner edge 3.65. With an outer extent of 1 the hollow
        // lies between 2.05 and 2.65 from the centre.
        const float hollowEnd = a.inner - extent;
        const float from = extent + 1.05f;
        a.hollowFrom = from * from;
        a.hollowTo = hollowEnd > from ? hollowEnd * hollowEnd : -1.0f;
        const float core = std::min (slot.source.innerExtent - 1.05f, hollowEnd);
        a.hollowCore = core > 0.0f ? core * core : -1.0f;
        rippleLanes.add (a);
    }
}
} // namespace qs::gui
