#pragma once

#include "core/LockedPropertySet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace qs::core
{
// The stereo ring of the last 16384 output samples per channel, written by the audio thread and
// read by the displays without a lock (a reader may see a block that is being overwritten).
struct SampleHistory
{
    static constexpr int length = 16384;

    juce::AudioBuffer<float> buffer;
    std::atomic<int> writePosition{0};
    std::atomic<std::uint64_t> recorded{0}; // samples written so far

    // How many samples have been written since the start (any thread).
    std::uint64_t getRecordedCount() const noexcept { return recorded.load (std::memory_order_acquire); }

    // Audio thread: appends n samples of both channels (right null: left again, both null: zeros).
    void write (const float* left, const float* right, int n) noexcept;

    // The newest n samples of both channels, oldest first (left[n - 1] is the newest).
    void copyLatest (float* left, float* right, int n) const noexcept;
    // The n samples that end at the recorded count end (as getRecordedCount gave it), oldest first.
    void copyEndingAt (std::uint64_t end, float* left, float* right, int n) const noexcept;

private:
    void copyEnding (int writeIndex, float* left, float* right, int n) const noexcept;
};

} // namespace qs::core
