#pragma once

#include "core/AudioActivity.h"
#include "core/MessageThreadTrigger.h"
#include "state/SnapshotAudioHooks.h"
#include "state/SnapshotUndoGuard.h"
#include "state/Sound.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qs::core
{
// Six snapshot slots, a compare slot, and the click-free switch between sounds: the audio thread
// fades out over 256 samples, the message thread stores the sound left and applies the new one
// while the signal is silent, and the audio thread fades back in over 256 samples.
class SnapshotManager : private juce::AudioProcessorParameter::Listener, private juce::AudioProcessorListener
{
public:
    static constexpr int numSlots = 6;
    static constexpr int rampLength = 256;

    enum TransitionState : int
    {
        idle = 0,
        requested = 1,
        fadingOut = 2,
        switching = 3,
        fadingIn = 4
    };

    SnapshotManager();
    ~SnapshotManager() override;

    // Message thread.
    void bindParameters (SoundDefinition& definition, SnapshotAudioHooks& hooks);
    void unbindParameters();
    // With an activity, a switch or a queued sound that finds no audio running (never since
    // preparation, or stopped) completes from the message thread instead of waiting for audio.
    void setAudioActivity (const AudioActivity* activity) noexcept { audioActivity = activity; }
    void queueSound (Sound sound, int loadMode);
    void loadSound (Sound sound) { queueSound (std::move (sound), SoundApplyOptions::preset); }
    void storeCompareSound();
    void recallCompareSound();
    bool hasCompareSound() const;
    void storeIntoSlot (int index, Sound sound);
    void storeCurrentSound (int index);
    std::optional<Sound> getSlot (int index) const;
    std::unique_ptr<juce::XmlElement> writeSlotsXml() const;
    void readSlotsXml (const juce::XmlElement* element);
    void setSlots (std::array<std::optional<Sound>, numSlots> sounds, int current);
    // Whether no switch is under way.
    bool isIdle() const noexcept { return transitionState.load() == idle && !messageWorkPending.load(); }
    // Any thread: first applies what a switch under way still has to apply (the slot asked for, a
    // queued sound), then runs work, with no switch applied meanwhile: work sees the sound the
    // selection asks for. The fades of the audio thread go on as they would.
    void settleThen (const std::function<void()>& work);
    int getCurrentSlot() const noexcept { return currentSlot.load(); }
    int getTransitionState() const noexcept { return transitionState.load(); }
    // The slot a switch under way goes to, until it is applied; -1 when none.
    int getPendingSlot() const noexcept { return slotToApply.load(); }
    // Undo and redo through it act only on the steps of the sounding snapshot.
    SnapshotUndoGuard& getUndoGuard() noexcept { return undoGuard; }

    // Any thread: asks for a switch; false when the target is invalid, current or a switch runs.
    bool requestSlot (int target);

    // Audio thread, once per sub-block.
    void processInputRamp (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    void processOutputRamp (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    const float* getRampGains() const noexcept { return rampActive ? rampGains.data() : nullptr; }
    const float* getActiveRampGains() const noexcept { return getRampGains(); }
    bool isTransitionRunning() const noexcept { return transitionState.load() != idle || rampActive; }

    // Message thread (or the processing thread when offline): applies the queued switch.
    void handleAsyncUpdate();
    void triggerAsyncUpdate() noexcept { pendingUpdate.trigger(); }
    void handleUpdateNowIfNeeded() { pendingUpdate.handleNowIfNeeded(); }
    void cancelPendingUpdate() noexcept { pendingUpdate.cancelPending(); }

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void beginSwitch();
    // Under switchLock: applies the slot asked for, else (or also, with both) a queued sound.
    void applyPendingWork (bool both);
    // The input ramp at rest: no fade, unit gain.
    void restRamp() noexcept;
    // Back to idle; a sound queued meanwhile starts its fade-out at once (true then).
    bool finishTransition() noexcept;
    void watchAudio();
    void finishWithoutAudio (const AudioActivity& activity);
    bool advanceWithoutAudio();
    void updateSlotParameters (int index);
    bool isUndoOrRedoRunning() const;
    // After every parameter listener has the new value (the tree's among them): a slot parameter
    // changed on the message thread reaches the tree outside the undo history.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Message thread: the slot parameters show the sounding snapshot again, outside the undo history.
    void restoreSlotParameters();

    SoundDefinition* definition = nullptr;
    juce::AudioProcessor* listenedProcessor = nullptr;
    SnapshotAudioHooks* audioHooks = nullptr;
    // Guards the slots, the compare slot and the queued sound; never taken on the audio thread.
    mutable juce::CriticalSection slotLock;
    // Held while a switch is applied, so that one is applied once and a state never sees half of
    // one; never taken on the audio thread.
    juce::CriticalSection switchLock;
    std::array<std::optional<Sound>, numSlots> slots;
    std::atomic<int> currentSlot{0};
    std::optional<Sound> compareSlot;
    std::array<juce::RangedAudioParameter*, numSlots> slotParameters{};
    juce::RangedAudioParameter* prevParameter = nullptr;
    juce::RangedAudioParameter* nextParameter = nullptr;
    std::atomic<bool> updatingParameters{false};
    std::atomic<float> lastPrevValue{0.0f};
    std::atomic<float> lastNextValue{0.0f};
    std::atomic<int> transitionState{idle};
    // The audio thread's target (-1: a queued sound), taken by its beginSwitch; the slot to apply,
    // taken by whoever applies it; the slot a switch leaves.
    std::atomic<int> targetSlot{-1};
    std::atomic<int> slotToApply{-1};
    std::atomic<int> leftSlot{0};
    std::atomic<bool> messageWorkPending{false};
    int rampPosition = 0;
    float rampGain = 1.0f;
    std::vector<float> rampGains;
    bool outputRampPending = false;
    bool rampActive = false;
    bool fadeOutDone = false;
    std::unique_ptr<Sound> pendingSound;
    int pendingLoadMode = SoundApplyOptions::preset;
    std::atomic<bool> soundPending{false};
    MessageThreadTrigger pendingUpdate{[this] { handleAsyncUpdate(); }};
    std::atomic<const AudioActivity*> audioActivity{nullptr};
    MessageThreadTrigger switchRequested{[this] { watchAudio(); }};
    MessageThreadTrigger slotParametersStale{[this] { restoreSlotParameters(); }};
    SnapshotUndoGuard undoGuard;

    JUCE_DECLARE_NON_COPYABLE (SnapshotManager)
};
} // namespace qs::core
