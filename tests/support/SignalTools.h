/*
 * Makes test signals and measures buffers of samples, with free functions that keep no state
 * between calls. The measures take a pointer and a length, and a length of zero gives 0, or true
 * from the finiteness check.
 */
#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace qs::test
{
constexpr double twoPi = 6.283185307179586;

inline std::vector<float> makeSine (double frequency, double sampleRate, int numSamples,
                                    float amplitude = 1.0f)
{
    std::vector<float> out ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t)i] = amplitude * (float)std::sin (twoPi * frequency * i / sampleRate);
    return out;
}

// Uniform white noise in -amplitude..amplitude, the same for the same seed.
inline std::vector<float> makeNoise (int numSamples, float amplitude = 0.5f, unsigned seed = 1)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out ((size_t)numSamples);
    for (auto& v : out)
        v = dist (rng);
    return out;
}

inline float peakOf (const float* x, int n)
{
    // A NaN sample compares false inside std::max and leaves the peak as it was, so a finite peak
    // does not prove a finite buffer; allFinite does.
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

inline double rmsOf (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double)x[i] * x[i];
    return n > 0 ? std::sqrt (sum / n) : 0.0;
}

// Amplitude of the component at one frequency (least-squares fit of a sine and a cosine),
// best measured over a whole number of periods.
inline double amplitudeAt (const float* x, int n, double frequency, double sampleRate)
{
    // Over whole periods a sine of amplitude 0.5 in 48 samples sums to s = 12 and c = 0, giving 2
    // * 12 / 48 = 0.5, whatever its phase.
    double s = 0.0, c = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double phase = twoPi * frequency * i / sampleRate;
        s += x[i] * std::sin (phase);
        c += x[i] * std::cos (phase);
    }
    return n > 0 ? 2.0 * std::sqrt (s * s + c * c) / n : 0.0;
}

inline double toDb (double gain)
{
    // Zero, negative and NaN gains all give -200, which keeps the logarithm off them; 0.5 gives
    // about -6.02.
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -200.0;
}

inline bool allFinite (const float* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite (x[i]))
            return false;
    return true;
}
inline int countSubnormals (const float* x, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += std::fpclassify (x[i]) == FP_SUBNORMAL ? 1 : 0;
    return count;
}
} // namespace qs::test
