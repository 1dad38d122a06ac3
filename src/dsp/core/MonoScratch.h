#pragma once

#include <algorithm>
#include <vector>

namespace qs::dsp
{
// The right channel a stereo-only effect runs a one-channel block with: a copy of the left one.
// The stream keeps the left result.
class MonoScratch
{
public:
    void prepare (int maximumBlockSize) { samples.assign ((size_t)std::max (1, maximumBlockSize), 0.0f); }

    // right when it is given; otherwise a copy of left, with numSamples cut to the prepared length.
    float* rightFor (const float* left, float* right, int& numSamples) noexcept
    {
        if (right != nullptr)
            return right;
        numSamples = std::min (numSamples, (int)samples.size());
        std::copy (left, left + numSamples, samples.begin());
        return samples.data();
    }

private:
    std::vector<float> samples;
};
} // namespace qs::dsp
