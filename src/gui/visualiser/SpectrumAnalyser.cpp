/*
 * Turns a run of samples into decibel levels per frequency bin. setLength must come first, as it
 * sizes the transform, window and buffers; until then the analysis returns without writing. Each
 * analysis fills the shared frame and spectrum buffers, so one object serves one thread at a time.
 */
#include "gui/visualiser/SpectrumAnalyser.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qs::gui
{
void SpectrumAnalyser::setLength (int newLength)
{
    // Clamping comes before rounding up to a power of two: 1000 becomes 1024, and the upper limit
    // is itself a power of two, so it is not exceeded.
    newLength = juce::nextPowerOfTwo (juce::jlimit (16, 65536, newLength));
    if (newLength == length)
        return;
    length = newLength;
    fft.setSize (length);
    window.resize ((size_t)length);
    frame.assign ((size_t)length, 0.0f);
    spectrum.assign ((size_t)length / 2, {});
    // Hann, scaled so that a bin-centred sine of amplitude 1 has magnitude 1.
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < length; ++i)
        window[(size_t)i] = (float)((1.0 - std::cos (twoPi * i / length)) * 2.0 / length);
}

void SpectrumAnalyser::analyse (const float* samples, int count, float* levelsDb) noexcept
{
    analyseSum (samples, samples, 1.0f, 0.0f, count, levelsDb);
}

void SpectrumAnalyser::analyseSum (const float* first, const float* second, float a, float b, int count,
                                   float* levelsDb) noexcept
{
    if (length == 0 || levelsDb == nullptr)
        return;
    count = juce::jlimit (0, length, count);
    // Short input sits at the end of the frame: 600 samples in a length of 1024 follow 424 zeros.
    const int pad = length - count;
    std::fill (frame.begin(), frame.begin() + pad, 0.0f);
    for (int i = 0; i < count; ++i)
        frame[(size_t)(pad + i)] = (a * first[i] + b * second[i]) * window[(size_t)(pad + i)];
    transform (levelsDb);
}

void SpectrumAnalyser::transform (float* levelsDb) noexcept
{
    fft.forward (frame.data(), spectrum.data());
    const auto toDb = [] (float magnitude)
    { return magnitude > 1.0e-7f ? juce::jmax (floorDb, 20.0f * std::log10 (magnitude)) : floorDb; };
    const int half = length / 2;
    // Bin 0 packs DC (real) and Nyquist (imaginary); both have half the weight of the others.
    levelsDb[0] = toDb (0.5f * std::abs (spectrum[0].real()));
    // This is the last bin, so levelsDb needs room for length / 2 + 1 values.
    levelsDb[half] = toDb (0.5f * std::abs (spectrum[0].imag()));
    for (int k = 1; k < half; ++k)
        levelsDb[k] = toDb (std::abs (spectrum[(size_t)k]));
}
} // namespace qs::gui
