#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace qs::test
{
// Frequency of the strongest spectral peak between lowHz and highHz: a Hann-windowed transform
// zero-padded to at least four times the signal, refined by a parabola through the log magnitudes.
inline double dominantFrequency (const float* x, int n, double sampleRate, double lowHz = 1.0,
                                 double highHz = 1.0e9)
{
    int order = 1;
    while ((1 << order) < 4 * n && order < 22)
        ++order;
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t)(2 * size), 0.0f);
    for (int i = 0; i < n && i < size; ++i)
        data[(size_t)i] = x[i] * (float)(0.5 - 0.5 * std::cos (6.283185307179586 * i / std::max (1, n - 1)));
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    const double binHz = sampleRate / size;
    const int lo = (int)std::clamp (std::ceil (lowHz / binHz), 1.0, size / 2.0 - 2.0);
    const int hi = (int)std::clamp (std::floor (highHz / binHz), (double)lo, size / 2.0 - 2.0);
    int peak = lo;
    for (int k = lo; k <= hi; ++k)
        if (data[(size_t)k] > data[(size_t)peak])
            peak = k;
    const double a = std::log (data[(size_t)peak - 1] + 1e-30), b = std::log (data[(size_t)peak] + 1e-30),
                 c = std::log (data[(size_t)peak + 1] + 1e-30);
    const double curvature = a - 2.0 * b + c;
    const double offset = std::abs (curvature) > 1e-12 ? 0.5 * (a - c) / curvature : 0.0;
    return (peak + offset) * binHz;
}

// The delay (0..maxDelay samples) at which `delayed` best matches `reference`, by the largest
// cross-correlation over the overlap (computed through a zero-padded transform).
inline int delayByCrossCorrelation (const float* reference, const float* delayed, int numSamples,
                                    int maxDelay)
{
    int order = 1;
    while ((1 << order) < 2 * numSamples)
        ++order;
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<std::complex<float>> a ((size_t)size), b ((size_t)size), spectrumA ((size_t)size),
        spectrumB ((size_t)size);
    for (int i = 0; i < numSamples; ++i)
    {
        a[(size_t)i] = reference[i];
        b[(size_t)i] = delayed[i];
    }
    fft.perform (a.data(), spectrumA.data(), false);
    fft.perform (b.data(), spectrumB.data(), false);
    for (int k = 0; k < size; ++k)
        spectrumA[(size_t)k] = std::conj (spectrumA[(size_t)k]) * spectrumB[(size_t)k];
    fft.perform (spectrumA.data(), a.data(), true);

    int best = 0;
    for (int lag = 1; lag <= maxDelay && lag < numSamples; ++lag)
        if (a[(size_t)lag].real() > a[(size_t)best].real())
            best = lag;
    return best;
}

inline double centsBetween (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}
} // namespace qs::test
