#pragma once

#include <cstddef>
#include <vector>

namespace qs::dsp
{
// Normalised-autocorrelation pitch detector: the first peak of the normalised square difference
// function that reaches peakRatio of the highest one.
struct MpmPitchDetector
{
    static constexpr int maxLags = 320;

    double sampleRate = 11025.0;
    float peakRatio = 0.9f;
    float clarity = 0.0f; // output
    std::vector<float> nsdf = std::vector<float> ((size_t)maxLags, 0.0f);

    void prepare (double newSampleRate);
    // The frequency in Hz, or 0 (clarity 0) when there is no pitch.
    float detect (const float* samples, int count) noexcept;
};
} // namespace qs::dsp
