#pragma once

#include "state/SnapshotAudioHooks.h"
#include "state/SoundDefinition.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace qs::core
{
// Six snapshot slots and the transition between them.
class SnapshotManager : public juce::AsyncUpdater
{
public:
    static constexpr int numSlots = 6;

    SnapshotManager() = default;
    ~SnapshotManager() override { cancelPendingUpdate(); }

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

    void handleAsyncUpdate() override {}

    bool rampActive = false;
    std::vector<float> rampGains;

private:
    SoundDefinition* soundDefinition = nullptr;
    SnapshotAudioHooks* audioHooks = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SnapshotManager)
};
} // namespace qs::core
