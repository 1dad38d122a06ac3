#pragma once

namespace qs::modulation
{
struct CurveNode;

// What a parameter reader needs to turn a base value into a modulated value.
struct ModulationMapping
{
    float offset = 0.0f; // modulation in the parameter's own units; 0 = none
    int mappingMode = 0; // 0 linear, 1 log, 2 proportional
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    bool semitone = false;      // the modulation is read in semitones
    bool semitoneUnits = false; // the parameter's own value is a number of semitones
};

// x (limited to 0..1) bent by a curvature in -1..1: positive starts slow, negative starts fast.
float shapeCurve (float x, float curvature) noexcept;

// The piecewise curve through points sorted by x, each segment bent by its first point's curvature.
float evaluateCurve (const CurveNode* points, int count, float x) noexcept;

// The nearest whole number of semitones that lies in the scale.
int quantizeToScale (float semitones, int scaleIndex) noexcept;

// The modulated value of a parameter whose unmodulated value is `value`, limited to the range.
float applySemitoneMapping (float value, const ModulationMapping& mapping) noexcept;
} // namespace qs::modulation
