/*
 * Bends curve positions, snaps semitone values to a scale and applies a modulation offset to a
 * parameter value. evaluateCurve finds the segment holding x and passes the position within it to
 * shapeCurve, while quantizeToScale and applySemitoneMapping work on their own. The functions keep
 * no state, so results depend on the arguments and, for snapping, on the scale mask.
 */
#include "modulation/ModulationMapping.h"

#include "core/ScaleMasks.h"
#include "modulation/ModulationSettings.h"

#include <algorithm>
#include <cmath>

namespace qs::modulation
{
float shapeCurve (float x, float curvature) noexcept
{
    x = std::clamp (x, 0.0f, 1.0f);
    const float magnitude = std::abs (curvature);
    // Written as a negated comparison so that a NaN curvature also takes the straight line.
    if (!(magnitude >= 0.001f))
        return x;
    const float p = 4.0f * magnitude + 1.0f;
    // Curvature 0.5 gives p = 3, so x = 0.5 becomes 0.125; curvature -0.5 mirrors this to 0.875.
    return curvature > 0.0f ? std::pow (x, p) : 1.0f - std::pow (1.0f - x, p);
}

float evaluateCurve (const CurveNode* points, int count, float x) noexcept
{
    if (points == nullptr || count < 1)
        return 0.5f;
    if (count < 2)
        return points[0].y;
    x = std::clamp (x, 0.0f, 1.0f);
    int i = 0;
    // Stopping at count - 2 keeps points[i + 1] inside the array, even for x = 1.
    while (i < count - 2 && x >= points[i + 1].x)
        ++i;
    const float width = points[i + 1].x - points[i].x;
    float t = width > 0.000001f ? (x - points[i].x) / width : 1.0f;
    t = shapeCurve (std::clamp (t, 0.0f, 1.0f), points[i].curve);
    return points[i].y + (points[i + 1].y - points[i].y) * t;
}

int quantizeToScale (float semitones, int scaleIndex) noexcept
{
    if (!std::isfinite (semitones))
        return 0;
    semitones = std::clamp (semitones, -100000.0f, 100000.0f);
    const int mask = qs::core::scaleMask (scaleIndex);
    if (mask == 0xFFF)
        return (int)std::round (semitones);
    const int r = (int)std::floor (semitones + 0.5f);
    const auto allowed = [mask] (int candidate)
    { return ((mask >> (((candidate % 12) + 12) % 12)) & 1) != 0; };
    // The side the value leans to is tried first: 2.4 rounds to 2, then tests 3 before 1.
    const bool upFirst = semitones >= (float)r;
    for (int d = 0; d <= 12; ++d)
    {
        const int first = upFirst ? r + d : r - d;
        const int second = upFirst ? r - d : r + d;
        if (allowed (first))
            return first;
        if (d > 0 && allowed (second))
            return second;
    }
    return r;
}

float applySemitoneMapping (float value, const ModulationMapping& mapping) noexcept
{
    const float span = mapping.rangeEnd - mapping.rangeStart;
    if (!(span >= 0.0001f))
        return value;

    // An offset as large as the whole range counts as six octaves.
    const float octaves = mapping.offset / span * 6.0f;
    float result;
    if (mapping.semitone)
    {
        const float semitones = std::clamp (octaves * 12.0f, -1440.0f, 1440.0f);
        result = mapping.semitoneUnits ? value + semitones : value * std::exp2 (semitones / 12.0f);
    }
    else
    {
        const float limitedOctaves = std::clamp (octaves, -120.0f, 120.0f);
        switch (mapping.mappingMode)
        {
        case 1:
            result = mapping.rangeStart + (value - mapping.rangeStart) * std::exp2 (limitedOctaves);
            break;
        case 2:
            result = value + mapping.offset * (value - mapping.rangeStart) / span;
            break;
        default:
            result = value + mapping.offset;
            break;
        }
    }
    return std::clamp (result, mapping.rangeStart, mapping.rangeEnd);
}
} // namespace qs::modulation
