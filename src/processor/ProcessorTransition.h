#pragma once

#include "core/AudioActivity.h"
#include "dsp/core/TransitionFade.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <vector>

namespace qs::core
{
// Runs message-thread changes while the processor's output is faded out by its two fades. A change
// that arrives while a transition runs waits and runs in the next one. When no audio runs (never
// since preparation, or stopped), the transition completes from the message thread.
class ProcessorTransition : private juce::Timer
{
public:
    ProcessorTransition (qs::dsp::TransitionFade& first, qs::dsp::TransitionFade& second,
                         const AudioActivity& audioActivity);
    ~ProcessorTransition() override;

    // Message thread. True when the fades started with this change; false when a transition was
    // running: the change then runs in the transition started after it.
    bool start (std::function<void()> change);

    bool isRunning() const noexcept;
    bool hasQueuedChanges() const noexcept { return !queued.empty(); }

private:
    void timerCallback() override;
    void beginQueued();
    void finishWithoutAudio();

    std::array<qs::dsp::TransitionFade*, 2> fades;
    const AudioActivity& audio;
    std::vector<std::function<void()>> queued;
};
} // namespace qs::core
