#pragma once

#include "dsp/core/TransitionFade.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace qs::core
{
// Runs message-thread changes while the processor's output is faded out by its two fades. A change
// that arrives while a transition runs waits and runs in the next one. When no audio runs (never
// since preparation, or stalled), the transition completes from the message thread.
class ProcessorTransition : private juce::Timer
{
public:
    // keepAudioOut runs its argument while the audio thread is kept out of the processor.
    ProcessorTransition (qs::dsp::TransitionFade& first, qs::dsp::TransitionFade& second,
                         std::function<void (const std::function<void()>&)> keepAudioOut);
    ~ProcessorTransition() override;

    // Message thread. True when the fades started with this change; false when a transition was
    // running: the change then runs in the transition started after it.
    bool start (std::function<void()> change);

    // Audio thread, every block; wait-free.
    void audioBlockStarted() noexcept { audioBlocks.fetch_add (1, std::memory_order_relaxed); }
    // Message thread, on preparation: no block has run since.
    void prepared() noexcept { audioBlocks.store (0, std::memory_order_relaxed); }

    bool isRunning() const noexcept;
    bool hasQueuedChanges() const noexcept { return !queued.empty(); }

    static constexpr int pollIntervalMs = 20;
    // Without a block for this long, audio counts as stalled.
    static constexpr double stallMs = 500.0;

private:
    void timerCallback() override;
    void beginQueued();
    bool audioIsRunning() const noexcept;
    void finishWithoutAudio();

    std::array<qs::dsp::TransitionFade*, 2> fades;
    std::function<void (const std::function<void()>&)> runWithAudioKeptOut;
    std::vector<std::function<void()>> queued;
    std::atomic<std::uint32_t> audioBlocks{0};
    std::uint32_t blocksSeen = 0;
    double lastProgressMs = 0.0;
    bool stalled = false;
};
} // namespace qs::core
