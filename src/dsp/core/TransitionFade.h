#pragma once

#include "core/MessageThreadTrigger.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace qs::dsp
{
// Fades the signal out, runs a change on the message thread while silent, waits two further
// process calls, runs an audio-thread action and fades back in. Ramps are 1/256 per sample.
class TransitionFade
{
public:
    enum State : int
    {
        idle = 0,
        fadingOut = 1,
        silent = 2,
        changeDone = 3,
        waiting = 4,
        fadingIn = 5
    };

    static constexpr float step = 1.0f / 256.0f;

    TransitionFade() = default;
    ~TransitionFade();

    // Message thread. False (and the change is dropped unrun) while a transition is running.
    bool tryStart (std::function<void()> newChange);

    // Set once by the owner before audio runs.
    void setAudioThreadAction (std::function<void()> action);

    // Audio thread; right may be null (or equal to left) for one channel.
    void process (float* left, int numSamples, float* right) noexcept;

    bool isActive() const noexcept { return state.load (std::memory_order_acquire) != idle; }

    // Message thread: runs the change and lets the audio thread go on.
    void handleAsyncUpdate();

    // Message thread, with the audio thread kept out: a fade that has not run its change yet goes
    // silent and drops its queued update; true when the change is still to run (handleAsyncUpdate).
    bool silenceNow() noexcept;
    // Message thread, with the audio thread kept out, after the change: runs the audio-thread
    // action unless the fade-in has begun, and returns to idle at unity gain.
    void finishNow();

    // Runs a queued change at once on the calling thread; drops a queued change.
    void handleUpdateNowIfNeeded() { changeQueued.handleNowIfNeeded(); }
    void cancelPendingUpdate() noexcept { changeQueued.cancelPending(); }
    bool isUpdatePending() const noexcept { return changeQueued.isPending(); }

    std::atomic<int> state{idle};
    float gain = 1.0f;
    int waitedBlocks = 0;
    std::function<void()> change;
    std::function<void()> audioThreadAction;

private:
    // Declared last: gone (and never run again) before the functions above are destroyed.
    qs::core::MessageThreadTrigger changeQueued{[this] { handleAsyncUpdate(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransitionFade)
};
} // namespace qs::dsp
