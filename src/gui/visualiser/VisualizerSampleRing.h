#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace qs::gui
{
// A stereo ring with one writer (any thread, the audio thread included: no lock, no allocation)
// and one reader. The writer publishes its total sample count after writing; the reader copies
// the newest samples or those since its last read and rejects what the writer overwrote meanwhile.
class VisualizerSampleRing
{
public:
    static constexpr int capacity = 32768; // per channel, twice the longest push

    VisualizerSampleRing();

    // Appends the samples (at most capacity / 2 count; of a longer run only the newest); non-finite
    // samples become 0. Null pointers or a count below 1 write nothing.
    void write (const float* left, const float* right, int count) noexcept;

    // Samples written so far.
    std::uint64_t getWrittenCount() const noexcept { return written.load (std::memory_order_acquire); }

    // Copies up to count samples ending at the newest into the arrays, oldest first; returns how many.
    int readNewest (float* left, float* right, int count) const noexcept;

    // Copies the samples written after position (at most count, the newest if more) and moves
    // position to the end of what was read; returns how many.
    int readSince (std::uint64_t& position, float* left, float* right, int count) const noexcept;

private:
    int copyOut (std::uint64_t start, float* left, float* right, int count) const noexcept;

    // Relaxed atomics: a reader overtaken by the writer sees old or new samples, never a torn word.
    std::unique_ptr<std::atomic<float>[]> buffers[2];
    std::atomic<std::uint64_t> written{0};
};
} // namespace qs::gui
