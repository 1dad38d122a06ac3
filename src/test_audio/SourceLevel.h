#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qs
{
// The level a test source shows: the peak of its latest completed span of at least 50 ms and of
// the span under way, gathered over whole process calls and published after each one, so that
// the reading neither depends on the block size, nor misses a peak between two looks at it, nor
// shows a rise late.
class SourceLevel
{
public:
    // Message thread, while the audio thread is stopped.
    void prepare (double sampleRate) noexcept
    {
        span = std::max (1, (int)(sampleRate * 0.05));
        restart();
    }

    // Audio thread: the block's peak (below 0 for a block that is not finite, which counts for
    // nothing) and its length.
    void add (float blockPeak, int numSamples) noexcept
    {
        if (!(blockPeak >= 0.0f))
            return;
        running = std::max (running, blockPeak);
        level.store (std::max (completed, running), std::memory_order_relaxed);
        counted += numSamples;
        if (counted < span)
            return;
        completed = running;
        running = 0.0f;
        counted = 0;
    }
    // Audio thread: the source is silent or not measured; the level reads nothing and the next
    // block starts a span afresh.
    void restart() noexcept
    {
        completed = running = 0.0f;
        counted = 0;
        level.store (0.0f, std::memory_order_relaxed);
    }

    float getPeak() const noexcept { return level.load (std::memory_order_relaxed); }
    // 20 log10 of the peak, at least -100; -100 when it is not above 0.
    float getDb() const noexcept
    {
        const auto peak = getPeak();
        return peak > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
    }

private:
    std::atomic<float> level{0.0f};
    float completed = 0.0f, running = 0.0f;
    int counted = 0;
    int span = 2205;
};
} // namespace qs
