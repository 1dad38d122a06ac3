#pragma once

#include "core/MessageThreadTrigger.h"
#include "state/SnapshotAudioHooks.h"
#include "state/SoundDefinition.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace qs::core
{
// Six snapshot slots and the transition between them.
class SnapshotManager
{
public:
    static constexpr int numSlots = 6;

    SnapshotManager() = default;
    ~SnapshotManager() { cancelPendingUpdate(); }

    void bindParameters (SoundDefinition& definition, SnapshotAudioHooks& hooks)
    {
        soundDefinition = &definition;
        audioHooks = &hooks;
    }

    // The ramps shape the audio only while a transition runs.
    void processInputRamp (juce::AudioBuffer<float>&, int, int) {}
    void processOutputRamp (juce::AudioBuffer<float>&, int, int) {}

    bool isTransitionRunning() const { return rampActive && !rampGains.empty(); }
    const float* getActiveRampGains() const { return isTransitionRunning() ? rampGains.data() : nullptr; }

    // Message thread: applies what the audio side has queued.
    void handleAsyncUpdate() {}

    // Queues handleAsyncUpdate for the message thread; lock-free, safe on the audio thread.
    void triggerAsyncUpdate() noexcept { pendingUpdate.trigger(); }
    // Runs a queued update at once on the calling thread (offline rendering).
    void handleUpdateNowIfNeeded() { pendingUpdate.handleNowIfNeeded(); }
    void cancelPendingUpdate() noexcept { pendingUpdate.cancelPending(); }

    bool rampActive = false;
    std::vector<float> rampGains;

private:
    SoundDefinition* soundDefinition = nullptr;
    SnapshotAudioHooks* audioHooks = nullptr;
    MessageThreadTrigger pendingUpdate { [this] { handleAsyncUpdate(); } };

    JUCE_DECLARE_NON_COPYABLE (SnapshotManager)
};
} // namespace qs::core
