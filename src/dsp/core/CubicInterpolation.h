#pragma once

namespace qs::dsp
{
// The 4-point Catmull-Rom value of a sample array at a fractional position; indices outside the
// array are clamped to its ends (the one before the first sample reads the first). 0 for a null
// array or a count below 1.
float interpolateCubic (const float* samples, int count, double position) noexcept;

// Near a loop's end, blends the sample towards the matching sample after the loop's start (the
// mirrored one when playing backwards): weight 1 on the sample where the last `fade` samples of
// the loop begin, falling towards 0 at the loop's end. Unchanged when fade <= 0 or fade >= length.
float applyLoopCrossfade (float sample, const float* samples, int count, double position, int start, int end,
                          int length, int fade, bool reverse) noexcept;
} // namespace qs::dsp
