#pragma once

#include "dsp/pitch/RealFft.h"

#include <complex>
#include <vector>

namespace qs::gui
{
// Levels of one channel by frequency: a Hann-windowed real transform of the newest length samples,
// in dB relative to a full-scale sine (a sine of amplitude A centred on a bin reads 20 log10 A).
class SpectrumAnalyser
{
public:
    static constexpr float floorDb = -140.0f;

    // A power of two from 16 to 65536; allocates.
    void setLength (int length);
    int getLength() const noexcept { return length; }
    int getBinCount() const noexcept { return length / 2 + 1; }

    // Analyses the newest samples (count below the length: zeros before them) into levels of
    // getBinCount() bins; bin k stands for k × sample rate / length.
    void analyse (const float* samples, int count, float* levelsDb) noexcept;
    // The same for a sum a × first + b × second (mid and side of two channels).
    void analyseSum (const float* first, const float* second, float a, float b, int count,
                     float* levelsDb) noexcept;

private:
    void transform (float* levelsDb) noexcept;

    int length = 0;
    dsp::PackedRealFft fft;
    std::vector<float> window, frame;
    std::vector<std::complex<float>> spectrum;
};
} // namespace qs::gui
