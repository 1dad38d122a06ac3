#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace qs::core
{
// Whether the audio thread is processing. Work that otherwise waits for it (a transition, a
// snapshot switch) is completed from the message thread when no block has come since preparation,
// or none for stallMs; the audio thread is kept out meanwhile.
class AudioActivity
{
public:
    using KeepAudioOut = std::function<void (const std::function<void()>&)>;

    // Without a block for this long, audio counts as stopped.
    static constexpr double stallMs = 500.0;
    // How often waiting work looks again.
    static constexpr int pollIntervalMs = 20;

    // keepAudioOut runs its argument while the audio thread is kept out of the processor.
    explicit AudioActivity (KeepAudioOut keepAudioOut) : keepOut (std::move (keepAudioOut)) {}

    // Audio thread, every block that has samples, with the block's start time; wait-free.
    void blockStarted (juce::int64 startTicks = juce::Time::getHighResolutionTicks()) noexcept
    {
        lastBlockTicks.store (std::max<juce::int64> (1, startTicks), std::memory_order_relaxed);
    }
    // On preparation: no block has run since.
    void prepared() noexcept { lastBlockTicks.store (0, std::memory_order_relaxed); }

    // Any thread.
    bool isRunning() const noexcept;

    // Message thread.
    void runWithAudioKeptOut (const std::function<void()>& work) const { keepOut (work); }

private:
    KeepAudioOut keepOut;
    std::atomic<juce::int64> lastBlockTicks{0}; // 0: none since preparation
};
} // namespace qs::core
