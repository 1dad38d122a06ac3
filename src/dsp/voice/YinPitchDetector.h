#pragma once

#include "dsp/pitch/RealFft.h"

#include <complex>
#include <vector>

namespace qs::dsp
{
// State of one difference-function pitch detector (the tuner holds one, the voice analysis three).
struct YinState
{
    double sampleRate = 44100.0;
    int frameSize = 2048;
    int maxLag = 1024; // largest lag examined, also the shortest frame accepted
    float threshold = 0.15f;
    float confidence = 0.0f; // 1 minus the normalised difference at the chosen lag; 0 when none
    std::vector<float> normalisedDifference = std::vector<float> (1024, 0.0f);
    std::vector<float> difference = std::vector<float> (1024, 0.0f);
    int lagCount = 0;

    // The lag products come from a transform of at least twice the largest lag; without one
    // (before prepare) the difference is summed directly.
    PackedRealFft transform;
    float transformGain = 1.0f;
    std::vector<float> head, span, products;
    std::vector<std::complex<float>> headSpectrum, spanSpectrum;

    // maxLag = frameSize / 2; the buffers are sized to it (no allocation when they already fit).
    void prepare (double newSampleRate, int newFrameSize);
};

// The detected frequency in Hz, or 0 when none; sets state.confidence and state.lagCount.
float detectPitchYin (YinState& state, const float* samples, int count) noexcept;
} // namespace qs::dsp
