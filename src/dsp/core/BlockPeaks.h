#pragma once

#include <vector>

namespace qs::dsp
{
// The largest magnitude of both channels (right may be null or equal to left); -1 when a sample
// is not finite, so that callers keep their previous level.
float finitePeak (const float* left, const float* right, int numSamples) noexcept;

// Minimum and maximum of each of `columns` equal spans of a `total`-sample signal, of which only
// the first `available` samples are read; a span with nothing readable gives 0 and 0.
void columnPeaks (const float* samples, int total, int available, int columns, std::vector<float>& minima,
                  std::vector<float>& maxima);
} // namespace qs::dsp
