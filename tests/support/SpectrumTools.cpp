/*
 * Estimates from a pair of recordings how strongly a process passes each frequency, and reads
 * single figures off such spectra. The bins of transferMagnitude are linear gains from DC to half
 * the sample rate, in the order the other two functions expect. Both of those start at bin 1, so
 * DC never counts as a peak or a notch.
 */
#include "support/SpectrumTools.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>

namespace qs::test
{
std::vector<double> transferMagnitude (const float* input, const float* output, int n, int fftOrder)
{
    const int size = 1 << fftOrder;
    juce::dsp::FFT fft (fftOrder);
    std::vector<float> window ((size_t)size);
    for (int i = 0; i < size; ++i)
        window[(size_t)i] =
            0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float)i / (float)size);

    const int bins = size / 2 + 1;
    std::vector<std::complex<double>> cross ((size_t)bins);
    std::vector<double> power ((size_t)bins, 0.0);
    std::vector<std::complex<float>> x ((size_t)size), y ((size_t)size), xs ((size_t)size), ys ((size_t)size);
    // Only whole frames count: 2048 samples at fftOrder 10 give frames at 0, 512 and 1024, and
    // with n below size the result is zeros.
    for (int start = 0; start + size <= n; start += size / 2)
    {
        for (int i = 0; i < size; ++i)
        {
            x[(size_t)i] = window[(size_t)i] * input[start + i];
            y[(size_t)i] = window[(size_t)i] * output[start + i];
        }
        fft.perform (x.data(), xs.data(), false);
        fft.perform (y.data(), ys.data(), false);
        for (int k = 0; k < bins; ++k)
        {
            const std::complex<double> a (xs[(size_t)k].real(), xs[(size_t)k].imag());
            const std::complex<double> b (ys[(size_t)k].real(), ys[(size_t)k].imag());
            // Summed as complex numbers before the magnitude is taken, so output unrelated to the
            // input tends to cancel over the frames.
            cross[(size_t)k] += std::conj (a) * b;
            power[(size_t)k] += std::norm (a);
        }
    }

    std::vector<double> magnitude ((size_t)bins, 0.0);
    for (int k = 0; k < bins; ++k)
        magnitude[(size_t)k] = power[(size_t)k] > 0.0 ? std::abs (cross[(size_t)k]) / power[(size_t)k] : 0.0;
    return magnitude;
}

double peakFrequency (const std::vector<double>& spectrum, double sampleRate, int fftOrder)
{
    size_t best = 1;
    // The strict comparison keeps the lower of two equal bins; bin 10 at 48000 Hz and fftOrder 10
    // gives 468.75 Hz.
    for (size_t k = 1; k < spectrum.size(); ++k)
        if (spectrum[k] > spectrum[best])
            best = k;
    return (double)best * sampleRate / (double)(1 << fftOrder);
}

int countNotches (const std::vector<double>& magnitude, double depth, double rise)
{
    int notches = 0;
    // Ripple inside a notch counts once: with depth 0.2 and rise 0.8, the values 0.9, 0.1, 0.3,
    // 0.1, 0.9, 0.1 give 2.
    bool armed = false;
    for (size_t k = 1; k < magnitude.size(); ++k)
    {
        if (magnitude[k] > rise)
            armed = true;
        else if (armed && magnitude[k] < depth)
        {
            ++notches;
            armed = false;
        }
    }
    return notches;
}

} // namespace qs::test
