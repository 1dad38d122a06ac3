#pragma once

#include <vector>

namespace qs::test
{
// Magnitude of the transfer function from `input` to `output` per FFT bin (0 .. size/2), estimated
// on noise as |cross spectrum| / input power over Hann-windowed, half-overlapping frames.
std::vector<double> transferMagnitude (const float* input, const float* output, int numSamples, int fftOrder);

// Frequency in Hz of the largest bin of a spectrum from an FFT of 2^fftOrder points.
double peakFrequency (const std::vector<double>& spectrum, double sampleRate, int fftOrder);

// Local minima of a magnitude spectrum that lie below `depth` between rises above `rise`.
int countNotches (const std::vector<double>& magnitude, double depth, double rise);
} // namespace qs::test
