/*
 * Measures how long input and output have been quiet together and turns that into one suspended
 * flag. For a sub-block checkInput must come before checkOutput, which reads the inputSilent flag
 * left behind by it. Loud input ends the suspension at once, whereas quiet output has to add up to
 * limitSamples to start it.
 */
#include "processor/SilenceDetector.h"

#include <cmath>

namespace qs::core
{
void SilenceDetector::prepare (double sampleRate) noexcept
{
    limitSamples = (std::int64_t)std::ceil (sampleRate * 2.0);
    silentSamples = 0;
    suspended = false;
    inputSilent = false;
}

bool SilenceDetector::isSilent (const float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const float* samples = channels[c];
        if (samples == nullptr)
            continue;
        for (int i = 0; i < numSamples; ++i)
            if (!(std::abs (samples[i]) < threshold)) // a NaN is not silent
                return false;
    }
    return true;
}

bool SilenceDetector::checkInput (const float* const* channels, int numChannels, int numSamples,
                                  bool keepRunning) noexcept
{
    if (!isSilent (channels, numChannels, numSamples))
    {
        inputSilent = false;
        silentSamples = 0;
        suspended = false;
        return false;
    }
    inputSilent = true;
    // Running is forced for this block but the silent count stays, so a quiet output past the
    // limit suspends again straight away.
    if (keepRunning)
    {
        suspended = false;
        return false;
    }
    return suspended;
}

void SilenceDetector::checkOutput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (!inputSilent || !isSilent (channels, numChannels, numSamples))
    {
        silentSamples = 0;
        return;
    }
    silentSamples += numSamples;
    if (silentSamples >= limitSamples)
        suspended = true;
}
} // namespace qs::core
