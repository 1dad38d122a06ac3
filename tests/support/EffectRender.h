#pragma once

#include "support/SignalTools.h"

#include <algorithm>
#include <vector>

namespace qs::test
{
// Renders a sum of equal sines (amplitude 0.1 each) through an effect's stereo operation in blocks,
// and returns each frequency's gain in dB, measured over the second half of the render. The
// frequencies should fit whole periods into that half (multiples of 2 x rate / numSamples).
template <typename Effect>
std::vector<double> measuredGainsDb (Effect& effect, const std::vector<double>& frequencies, double rate,
                                     int numSamples = 24000, int blockSize = 512)
{
    std::vector<float> left ((size_t)numSamples, 0.0f);
    for (double f : frequencies)
    {
        const auto sine = makeSine (f, rate, numSamples, 0.1f);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] += sine[i];
    }
    auto right = left;
    for (int start = 0; start < numSamples; start += blockSize)
        effect.processStereo (left.data() + start, right.data() + start,
                              std::min (blockSize, numSamples - start));

    std::vector<double> gains;
    const int half = numSamples / 2;
    for (double f : frequencies)
        gains.push_back (toDb (amplitudeAt (left.data() + half, half, f, rate) / 0.1));
    return gains;
}
} // namespace qs::test
