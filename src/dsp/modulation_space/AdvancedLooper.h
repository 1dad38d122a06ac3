#pragma once

#include "core/AudioFileLoader.h"
#include "dsp/core/EffectBase.h"
#include "dsp/modulation_space/LoopCommandQueue.h"
#include "dsp/modulation_space/LoopPlayback.h"

#include <array>
#include <atomic>

namespace qs::dsp
{
// Six loops (slots) that play at once, each with its gain, speed, region, direction and return
// switch, under a main gain. Commands address the current slot; with tied buffers slot 0 is the
// master loop that limits the other slots' length, starts their pending commands and keeps them
// in line at each of its wraps. A returning slot is fed back into the processor's input.
class AdvancedLooper : public EffectBase
{
public:
    static constexpr int numSlots = 6;
    static constexpr int returnSamples = 8192;

    struct Slot
    {
        Loop loop;
        std::atomic<float> gainDb{0.0f}, gainFactor{1.0f};
        std::atomic<bool> returns{false};
        std::atomic<float> peak{0.0f}; // the block's largest absolute output sample, while metering
    };

    AdvancedLooper();
    ~AdvancedLooper() override;

    void setLoopSeconds (double seconds) noexcept { loopSeconds = seconds; }

    void setSlotState (int slot, int state);
    void toggleRecord();
    void togglePlay();
    void toggleReverse();
    void speedDown();
    void speedUp();
    int getSelectableSlotLimit() const noexcept;
    void selectSlot (int slot);
    void selectNextSlot();
    void selectPreviousSlot();
    void setSlotReturn (int slot, bool on) noexcept;
    bool getSlotReturn (int slot) const noexcept;
    void setMainGain (float decibels) noexcept;
    void setSlotGain (int slot, float decibels) noexcept;
    void setSlotRegion (int slot, float start, float end) noexcept;

    // Slot files and editing (message thread).
    bool loadSlotFile (int slot, const juce::File& file);
    // A failed save's message tells why ("no space left on the device").
    juce::Result saveSlotToWavFile (int slot, const juce::File& file);
    bool saveAllSlots (const juce::File& folder);
    juce::Result saveToWavFile (const juce::File& file);
    void clearSlot (int slot);
    float getSlotAvailableFraction (int slot) const noexcept;
    void buildSlotOverview (int slot, int columns);
    // For tests: holds the slots' lock while it lives.
    juce::ScopedLock holdLock() const { return juce::ScopedLock (lock); }

    int getOverallState() const noexcept;
    float getSlotPlayPosition (int slot) const noexcept;
    double getSlotLengthSeconds (int slot) const noexcept;
    double getCurrentPositionSeconds() const noexcept;
    static double getSlotSpeedFactor (int speedIndex) noexcept { return loopSpeedFactor (speedIndex); }
    int getCurrentSlot() const noexcept { return currentSlot.load(); }
    int getSlotState (int slot) const noexcept
    {
        return valid (slot) ? slots[(size_t)slot].loop.state.load (std::memory_order_relaxed) : 0;
    }
    const Slot& getSlot (int slot) const noexcept { return slots[(size_t)slot]; }
    int getCapacity() const noexcept { return capacity; }
    int getPendingAction() const noexcept { return pendingAction.load (std::memory_order_relaxed); }
    int getPendingSlot() const noexcept { return pendingSlot.load (std::memory_order_relaxed); }
    const AudioFileLoader& getFileLoader() const noexcept { return fileLoader; }
    float getInputLevel() const noexcept { return inputLevel.load (std::memory_order_relaxed); }
    float getOutputLevel() const noexcept { return outputLevel.load (std::memory_order_relaxed); }

    // The block's returned signal (valid until the next block).
    bool hasReturnSignal() const noexcept { return hasReturn; }
    const juce::AudioBuffer<float>& getReturnBuffer() const noexcept { return returnBuffer; }

    std::atomic<bool> tiedBuffers{false};
    std::atomic<bool> metering{false};

protected:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    void parameterStored (int index, float value) override;
    void triggered (int index) override;

private:
    void runCommand (int index);
    static bool valid (int slot) noexcept { return slot >= 0 && slot < numSlots; }
    int recordingLimit (int slot) const noexcept;
    void changeSlotState (int slot, int state) noexcept; // lock held
    void togglePlayback (int state);
    void syncTiedSlots() noexcept;
    void clearPending (int slot = -1) noexcept;

    std::array<Slot, numSlots> slots;
    Loop::Rules rules;
    PreRollRing ring;
    juce::CriticalSection lock;
    // Held by whatever swaps or resizes a slot's buffer and by the display's scans; never by the
    // audio thread.
    juce::CriticalSection swapLock;
    // Commands from other threads wait here for the message thread.
    LoopCommandQueue commands{[this] (int index) { runCommand (index); }};
    AudioFileLoader fileLoader;
    std::atomic<int> loadingSlot{-1};
    std::atomic<int> currentSlot{0};
    std::atomic<float> mainGainDb{0.0f}, mainGainFactor{1.0f};
    std::atomic<int> pendingAction{0}, pendingSlot{-1};
    juce::AudioBuffer<float> returnBuffer;
    bool hasReturn = false;

    qs::core::SmoothedParameterValue mainGainReader{0.0f};
    std::array<qs::core::SmoothedParameterValue, numSlots> slotGainReaders;
    int mainGainIndex = -1, firstSlotGainIndex = -1;
    int recordTrigger = -1, playTrigger = -1, reverseTrigger = -1, halfTrigger = -1, doubleTrigger = -1,
        nextTrigger = -1, previousTrigger = -1;

    double loopSeconds = 199.0;
    int fadeLength = 432;
    int capacity = 0;
    // Written by the audio thread, read by the meters.
    std::atomic<float> inputLevel{0.0f}, outputLevel{0.0f};
};
} // namespace qs::dsp
