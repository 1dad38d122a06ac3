/*
 * Packs ripples into parallel arrays, one lane per ripple, and adds up what they contribute at a
 * point. After clear(), add() fills lanes in order and resets a group when it takes that group's
 * first lane. sum() then hands the point to the vector or the plain form. Both reject lanes by
 * squared distance from the centre before they measure the distance to the outline, and from that
 * distance they shape the wave and the ridge.
 */
#include "gui/art/SoundTerrainRipples.h"

#include "gui/art/SoundTerrainMode.h"

namespace qs::gui
{
using namespace soundTerrain;

void SoundTerrainRippleLanes::add (const Ripple& ripple) noexcept
{
    // Ripples beyond the 24 lanes are dropped without notice.
    if (count >= kCount)
        return;
    const int k = count++;
    // clear() resets just the two counts, so values left from the last fill must be overwritten
    // here. The ninth ripple has k = 8, which gives groups = 2 and resets lanes 8 to 15. An
    // outerBound of -1 then rejects an unused lane, since a squared distance is not negative.
    if (k % kLanes == 0)
    {
        // A new group: its lanes start unused.
        groups = k / kLanes + 1;
        for (int l = k; l < k + kLanes; ++l)
        {
            centreX[l] = centreZ[l] = 0.0f;
            outerBound[l] = -1.0f;
            innerBound[l] = hollowFrom[l] = hollowTo[l] = hollowCore[l] = -1.0f;
            outer[l] = inner[l] = radius[l] = amplitude[l] = 0.0f;
            for (int p = 0; p < kPieces; ++p)
            {
                startX[p][l] = startZ[p][l] = stepX[p][l] = stepZ[p][l] = 0.0f;
                inverse[p][l] = low[p][l] = high[p][l] = 0.0f;
            }
        }
    }
    const auto& s = *ripple.source;
    centreX[k] = s.centreX;
    centreZ[k] = s.centreZ;
    outerBound[k] = ripple.outerBound;
    innerBound[k] = ripple.innerBound;
    hollowFrom[k] = ripple.hollowFrom;
    hollowTo[k] = ripple.hollowTo;
    hollowCore[k] = ripple.hollowCore;
    outer[k] = ripple.outer;
    inner[k] = ripple.inner;
    radius[k] = ripple.radius;
    amplitude[k] = ripple.amplitude;
    for (int p = 0; p < kPieces; ++p)
    {
        if (s.vertexCount <= 0)
        {
            // The line's own steps: its parameter times 1 is the projection itself.
            startX[p][k] = s.centreX;
            startZ[p][k] = s.centreZ;
            stepX[p][k] = s.directionCos;
            stepZ[p][k] = s.directionSin;
            inverse[p][k] = 1.0f;
            low[p][k] = -s.size;
            high[p][k] = s.size;
            continue;
        }
        // A triangle fills pieces 0 to 2 and repeats edge 0 in pieces 3 to 5, which leaves the
        // minimum over the pieces unchanged.
        const int e = p < s.vertexCount ? p : 0;
        startX[p][k] = s.vertexX[e];
        startZ[p][k] = s.vertexZ[e];
        stepX[p][k] = s.edgeX[e];
        stepZ[p][k] = s.edgeZ[e];
        inverse[p][k] = s.inverseLengthSquared[e];
        low[p][k] = 0.0f;
        high[p][k] = 1.0f;
    }
}

float SoundTerrainRippleLanes::sum (float x, float z, [[maybe_unused]] bool wide) const noexcept
{
    if (count == 0)
        return 0.0f;
#if QS_ART_VECTOR
    if (wide && artVectorFormRuns())
        return sumAvx2 (x, z);
#endif
    return sumPlain (x, z);
}

float SoundTerrainRippleLanes::sumPlain (float x, float z) const noexcept
{
    // Float addition depends on order, so lane totals are kept apart and joined at the end, as in
    // the wide form.
    float lanes[kLanes] = {};
    for (int g = 0; g < groups; ++g)
        for (int l = 0; l < kLanes; ++l)
        {
            const int k = g * kLanes + l;
            const float dx = x - centreX[k], dz = z - centreZ[k];
            const float squared = dx * dx + dz * dz;
            if (squared > outerBound[k] || squared < innerBound[k] ||
                (squared > hollowFrom[k] && squared < hollowTo[k]) || squared < hollowCore[k])
                continue;
            float best = std::numeric_limits<float>::max();
            for (int p = 0; p < kPieces; ++p)
            {
                const float t = std::min (
                    std::max (((x - startX[p][k]) * stepX[p][k] + (z - startZ[p][k]) * stepZ[p][k]) *
                                  inverse[p][k],
                              low[p][k]),
                    high[p][k]);
                const float ox = x - startX[p][k] - stepX[p][k] * t, oz = z - startZ[p][k] - stepZ[p][k] * t;
                best = std::min (ox * ox + oz * oz, best);
            }
            const float d = std::sqrt (best);
            // Between 1.05 and inner the point is skipped: the ridge there is at most about 0.3 *
            // exp (-9.2), or 0.00003, of the amplitude.
            if (d > outer[k] || (d < inner[k] && d > 1.05f))
                continue;
            const float m = d - radius[k];
            const float ridge = d < 1.2f ? rippleExp (d * d * ridgeFall) * 0.3f : 0.0f;
            lanes[l] += (rippleExp (m * m * waveFall) * rippleSin (16.0f * m) * 0.1f + ridge) * amplitude[k];
        }
    float total = 0.0f;
    for (float v : lanes)
        total += v;
    return total;
}
} // namespace qs::gui
