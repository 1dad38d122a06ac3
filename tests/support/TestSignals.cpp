/*
 * Builds a sine as a test signal and checks sample buffers for their peak, non-finite values and
 * subnormals.
 */
#include "support/TestSignals.h"

#include <cmath>
#include <limits>

namespace qs::test
{
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> out ((size_t) numSamples);
    const double w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    // The phase comes from the index in double precision, so no rounding error builds up over a
    // long signal.
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (w * i);
    return out;
}

float peakOf (const float* samples, int numSamples)
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        // Tested first because std::max would keep the old peak when compared with a NaN, hiding
        // it.
        if (! std::isfinite (samples[i]))
            return std::numeric_limits<float>::infinity();
        peak = std::max (peak, std::abs (samples[i]));
    }
    return peak;
}

bool allFinite (const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            return false;
    return true;
}

int countSubnormals (const float* samples, int numSamples)
{
    int n = 0;
    // Zero has a class of its own and is not counted.
    for (int i = 0; i < numSamples; ++i)
        n += std::fpclassify (samples[i]) == FP_SUBNORMAL ? 1 : 0;
    return n;
}
} // namespace qs::test
