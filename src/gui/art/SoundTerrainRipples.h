#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "gui/art/ArtVectorForm.h"

namespace qs::gui
{
struct RippleSource;

namespace soundTerrain
{
// The ring's wave and the outline's ridge fall off as exp (m * m * waveFall) and
// exp (d * d * ridgeFall), with m the distance from the ring and d that from the outline.
constexpr float waveFall = -1.0f / 0.08f, ridgeFall = -1.0f / 0.12f;

// exp for x <= 0 (below -87 it gives about 1e-38 where the library gives 0), within 2 ulps of the
// library's. The wide form takes the same steps.
inline float rippleExp (float x) noexcept
{
    x = std::max (x, -87.0f);
    const float n = std::floor (x * 1.44269504088896341f + 0.5f);
    const float r = x - n * 0.693359375f - n * -2.12194440e-4f;
    const float z = r * r;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    const float y = p * z + r + 1.0f;
    const auto bits = (std::uint32_t) ((int)n + 127) << 23;
    float scale = 0;
    std::memcpy (&scale, &bits, sizeof (scale));
    return y * scale;
}

// sin for |x| up to a few hundred, within 1e-7 of the library's.
inline float rippleSin (float x) noexcept
{
    const float k = std::floor (x * 0.318309886183790672f + 0.5f);
    const float r = x - k * 3.140625f - k * 9.67502593994140625e-4f - k * 1.509957990978376432e-7f;
    const float z = r * r;
    float p = -2.50521083854417188e-8f;
    p = p * z + 2.75573192239858907e-6f;
    p = p * z + -1.98412698412698413e-4f;
    p = p * z + 8.33333333333333333e-3f;
    p = p * z + -1.66666666666666667e-1f;
    const float s = p * z * r + r;
    return ((int)k & 1) != 0 ? -s : s;
}
} // namespace soundTerrain

// The live ripples side by side, eight to a group, for one point's sum in a few wide steps.
// Every outline is six pieces: a line is one piece whose parameter runs over -size..size, a
// shape's edges run over 0..1 and the unused pieces repeat its first edge. Unused lanes never
// reach a point.
struct SoundTerrainRippleLanes
{
    static constexpr int kLanes = 8, kGroups = 3, kCount = kLanes * kGroups, kPieces = 6;

    struct Ripple
    {
        const RippleSource* source = nullptr;
        float amplitude = 0, radius = 0, outer = 0, inner = 0, outerBound = 0, innerBound = -1;
        float hollowFrom = 0, hollowTo = -1, hollowCore = -1;
    };

    alignas (32) float centreX[kCount], centreZ[kCount], outerBound[kCount], innerBound[kCount];
    alignas (32) float hollowFrom[kCount], hollowTo[kCount], hollowCore[kCount];
    alignas (32) float outer[kCount], inner[kCount], radius[kCount], amplitude[kCount];
    alignas (32) float startX[kPieces][kCount], startZ[kPieces][kCount], stepX[kPieces][kCount],
        stepZ[kPieces][kCount], inverse[kPieces][kCount], low[kPieces][kCount], high[kPieces][kCount];
    int count = 0, groups = 0;

    void clear() noexcept { count = groups = 0; }
    void add (const Ripple& ripple) noexcept;

    // What the ripples add at (x, z); wide: by the AVX2 form where the machine runs it. Both
    // forms give the same sum.
    float sum (float x, float z, bool wide = true) const noexcept;
    float sumPlain (float x, float z) const noexcept;
#if QS_ART_VECTOR
    float sumAvx2 (float x, float z) const noexcept;
#endif
};
} // namespace qs::gui
