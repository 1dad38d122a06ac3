#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace qs::dsp
{
// A whole-sample delay for a few channels that moves blocks: a block written and then read with
// delay d gives, for each sample, the sample written d samples before it (d = 0: the sample
// itself). Delays jump; sized once by prepare.
class BlockDelayLine
{
public:
    void prepare (int numChannels, int maximumDelay, int maximumBlock)
    {
        maxDelay = std::max (0, maximumDelay);
        ring.setSize (std::max (1, numChannels), maxDelay + std::max (1, maximumBlock) + 1);
        reset();
    }

    void reset() noexcept
    {
        ring.clear();
        writeIndex = 0;
    }

    int getMaximumDelay() const noexcept { return maxDelay; }

    // Writes n samples of one channel at the current position (the position moves on with advance).
    void write (int channel, const float* samples, int n) noexcept
    {
        auto* data = ring.getWritePointer (channel);
        const auto size = ring.getNumSamples();
        const auto first = std::min (n, size - writeIndex);
        std::copy (samples, samples + first, data + writeIndex);
        std::copy (samples + first, samples + n, data);
    }

    // Reads n samples of one channel written `delay` samples before those of the last write.
    void read (int channel, float* destination, int n, int delay) const noexcept
    {
        const auto* data = ring.getReadPointer (channel);
        const auto size = ring.getNumSamples();
        auto start = writeIndex - std::clamp (delay, 0, maxDelay);
        if (start < 0)
            start += size;
        const auto first = std::min (n, size - start);
        std::copy (data + start, data + start + first, destination);
        std::copy (data, data + (n - first), destination + first);
    }

    // After every channel of a block was written (and read), moves the position by n samples.
    void advance (int n) noexcept { writeIndex = (writeIndex + n) % ring.getNumSamples(); }

private:
    juce::AudioBuffer<float> ring;
    int writeIndex = 0;
    int maxDelay = 0;
};
} // namespace qs::dsp
