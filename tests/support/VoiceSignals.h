#pragma once

#include "dsp/core/BiquadDesigns.h"
#include "support/SignalTools.h"

#include <cmath>
#include <vector>

namespace qs::test
{
// A sung vowel: the harmonics of f0 up to 4 kHz, shaped by three formants (about "ah"), with a
// peak near the given amplitude.
inline std::vector<float> makeVowel (double f0, double sampleRate, int numSamples, float amplitude = 0.3f)
{
    const double formants[] = {700.0, 1200.0, 2600.0};
    std::vector<double> weights;
    double total = 0.0;
    for (int k = 1; k * f0 < 4000.0; ++k)
    {
        double w = 0.05;
        for (double f : formants)
            w += 1.0 / (1.0 + std::pow ((k * f0 - f) / 150.0, 2.0));
        weights.push_back (w);
        total += w;
    }
    std::vector<float> out ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        double v = 0.0;
        for (size_t k = 0; k < weights.size(); ++k)
            v += weights[k] * std::sin (twoPi * (double)(k + 1) * f0 * i / sampleRate + 0.7 * (double)k);
        out[(size_t)i] = (float)(amplitude * v / total * 2.0);
    }
    return out;
}

// White noise limited to lowHz..highHz by fourth-order Butterworth high- and low-passes.
inline std::vector<float> makeBandNoise (double lowHz, double highHz, double sampleRate, int numSamples,
                                         float amplitude, std::uint32_t seed = 7)
{
    qs::dsp::Biquad hp1, hp2, lp1, lp2;
    qs::dsp::setHighPass (hp1, lowHz, 0.54, sampleRate);
    qs::dsp::setHighPass (hp2, lowHz, 1.31, sampleRate);
    lp1.setLowPass (highHz, 0.54, sampleRate);
    lp2.setLowPass (highHz, 1.31, sampleRate);
    auto x = makeNoise (numSamples, amplitude, seed);
    for (auto& v : x)
        v = lp2.process (lp1.process (hp2.process (hp1.process (v))));
    return x;
}

// Level in dB of the part of a signal between two frequencies (sum of sine fits on a 2 % grid).
inline double bandLevelDb (const float* x, int n, double lowHz, double highHz, double sampleRate)
{
    double sum = 0.0;
    for (double f = lowHz; f <= highHz; f *= 1.02)
        sum += std::pow (amplitudeAt (x, n, f, sampleRate), 2.0);
    return 10.0 * std::log10 (sum + 1.0e-30);
}
} // namespace qs::test
