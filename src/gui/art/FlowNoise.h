#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>

namespace qs::gui
{
struct ArtFrameInput;

// MurmurHash3's block step, the PCG hash scaled to [0, 1), and a fast sine good to about 0.1 %.
inline std::uint32_t murmurStep (std::uint32_t k) noexcept
{
    return ((k << 13) | (k >> 19)) * 5u + 0xE6546B64u;
}

inline std::uint32_t pcgHash (std::uint32_t s) noexcept
{
    s = s * 747796405u + 0xAC564B05u;
    std::uint32_t w = ((s >> ((s >> 28) + 4u)) ^ s) * 277803737u;
    return w ^ (w >> 22);
}

inline float hashToUnit (std::uint32_t s) noexcept
{
    return (float)((double)pcgHash (s) * (1.0 / 4294967296.0));
}

// The hashed noise's value at the corner of cells ix, iy.
inline float hashCorner (std::uint32_t seed, std::uint32_t ix, std::uint32_t iy) noexcept
{
    return hashToUnit (murmurStep (seed ^ murmurStep ((ix + 1000u) ^ (iy + 1000u))));
}
// Here, so that a traced line's two per step are worked out in place rather than called.
inline float fastSin (float a) noexcept
{
    constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
    a -= twoPi * std::floor (a * (1.0f / twoPi) + 0.5f);
    const float y = (4.0f / pi) * a - (4.0f / (pi * pi)) * a * std::abs (a);
    return y + 0.225f * (y * std::abs (y) - y);
}

// The four hashed corner values of the noise cells a caller sampled last, one lane for each octave
// it samples (the angle's curviness in lane 0 and octave i in lane 1 + i; a field's octave i in
// lane i): the next sample mostly lands in the same cells. A lane is always sampled with the same
// seed, so its cell alone names its corners. One per thread.
struct FlowNoiseCells
{
    static constexpr int lanes = 9; // the curviness and eight octaves
    std::int32_t ix[lanes] = {}, iy[lanes] = {};
    std::int32_t valid[lanes] = {}; // -1 where the lane's corners are held
    float c00[lanes] = {}, c10[lanes] = {}, c01[lanes] = {}, c11[lanes] = {};
};

// The shared two-dimensional noise of the art modes: eight algorithms over fixed tables, so every
// instance draws the same field for the same settings. Read-only after reset, so threads share it.
class FlowNoise
{
public:
    static constexpr int numTypes = 8;

    std::uint32_t seeds[32] = {};
    unsigned char perm[512] = {};
    float values[256] = {};

    void reset() noexcept;

    // About 0..1; types above 7 are type 0.
    float sample (unsigned type, float x, float y, std::uint32_t seed) const noexcept;
    // The same value; the hashed noise (type 1) through lane `lane` of cells.
    float sample (unsigned type, float x, float y, std::uint32_t seed, FlowNoiseCells& cells,
                  int lane) const noexcept;
    // The flow angle in radians at a page point; with cells, the hashed noise keeps its last
    // cells' corners there (the same angle either way).
    float angleAt (const ArtFrameInput& frame, float x, float y, int octaves, bool unsnapped,
                   FlowNoiseCells* cells = nullptr) const noexcept;

private:
    float permutationNoise (float x, float y, std::uint32_t seed) const noexcept;
    float hashNoise (float x, float y, std::uint32_t seed) const noexcept;
    float keptHashNoise (FlowNoiseCells& cells, int lane, float x, float y,
                         std::uint32_t seed) const noexcept;
    float simplexNoise (float x, float y, std::uint32_t seed) const noexcept;
    float cellularNoise (float x, float y, std::uint32_t seed) const noexcept;
};

// What FlowNoise::angleAt works out once a frame, kept for the frame's many samples.
struct FlowAngleField
{
    static constexpr int mostOctaves = 8;

    FlowAngleField (const FlowNoise& noise, const ArtFrameInput& frame) noexcept;

    // FlowNoise::angleAt's angle.
    float angleAt (float x, float y, int octaves, bool unsnapped,
                   FlowNoiseCells* cells = nullptr) const noexcept;

    const FlowNoise& noise;
    float offsetX, offsetY, pivotX, pivotY, cosRotation, sinRotation;
    bool rotated;
    unsigned type;
    float zoom, turn, spread, curvinessMin, curviness, frequency;
    // The hashed noise's lanes: 0 the curviness, 1 + i octave i; their frequencies and seeds.
    float scales[mostOctaves + 1];
    std::uint32_t laneSeeds[mostOctaves + 1];
    // The sum of the octaves' amplitudes, by octave count - 1.
    float totals[mostOctaves];
};

// A page point in the noise's plane: the frame's offset, then its turn about the pivot.
juce::Point<float> toNoisePlane (const ArtFrameInput& frame, float x, float y) noexcept;

float snapAngleToEightDirections (float angle, float curviness) noexcept;
// Below this, the snapping's angle less its whole turns is exact in doubles: the turns' count times
// the turn's 24 bits, and the difference, all fit.
inline constexpr float snapWrapsExactlyBelow = 268435456.0f;
} // namespace qs::gui
