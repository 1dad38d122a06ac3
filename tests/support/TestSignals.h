#pragma once

#include <vector>

namespace qs::test
{
// A sine of the given frequency and amplitude, starting at phase 0.
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f);

// Largest magnitude; a non-finite sample gives infinity.
float peakOf (const float* samples, int numSamples);
inline float peakOf (const std::vector<float>& samples) { return peakOf (samples.data(), (int) samples.size()); }

bool allFinite (const float* samples, int numSamples);
int countSubnormals (const float* samples, int numSamples);
} // namespace qs::test
