#include "modulation/ModulationMapping.h"

#include <algorithm>
#include <cmath>

namespace qs::modulation
{
float applySemitoneMapping (float value, const ModulationMapping& mapping) noexcept
{
    const float span = mapping.rangeEnd - mapping.rangeStart;
    if (! (span >= 0.0001f))
        return value;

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
