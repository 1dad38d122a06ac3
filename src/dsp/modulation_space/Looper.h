#pragma once

#include "core/AudioFileLoader.h"
#include "dsp/core/EffectBase.h"
#include "dsp/modulation_space/LoopCommandQueue.h"
#include "dsp/modulation_space/LoopPlayback.h"

#include <atomic>

namespace qs::dsp
{
// One loop recorded from the output stage and played on top of the live signal: forwards or
// backwards, at five speeds, over a trimmed region. It can play a loaded file and export its loop.
class Looper : public EffectBase
{
public:
    static constexpr double defaultLoopSeconds = 199.0;

    Looper();
    ~Looper() override;

    // The loop capacity prepare sizes the buffer for (the chain keeps 199 seconds).
    void setLoopSeconds (double seconds) noexcept { loopSeconds = seconds; }

    // Under the lock, the loop follows the switches: record, else play, else reverse, else stop.
    void applySwitches();
    // The panel's commands (the parameters' rising edges run them too).
    void pressRecord();
    void pressPlay();
    void pressReverse();
    void speedDown() noexcept;
    void speedUp() noexcept;

    // A failed export's message tells why ("no space left on the device").
    juce::Result exportWav (const juce::File& file);
    bool loadAudioFile (const juce::File& file);

    void setRegionStart (float fraction) noexcept;
    void setRegionEnd (float fraction) noexcept;
    // The display's peak columns of what has arrived. Takes only the swap lock, which the audio
    // thread never needs; while a swap holds it the peaks stay as they were and are marked outdated.
    void buildOverview (int columns);
    // For the display's tests: holds the buffer lock while it lives.
    juce::ScopedLock holdBufferLock() const { return juce::ScopedLock (lock); }

    int getState() const noexcept { return loop.state.load (std::memory_order_relaxed); }
    int getSpeedIndex() const noexcept { return loop.speedIndex.load(); }
    static double getSpeedFactor (int speedIndex) noexcept { return loopSpeedFactor (speedIndex); }
    int getLoopLength() const noexcept { return loop.loopLength.load (std::memory_order_relaxed); }
    int getRecordCount() const noexcept { return loop.recordCount.load (std::memory_order_relaxed); }
    int getCapacity() const noexcept { return capacity; }
    int getFadeLength() const noexcept { return fadeLength; }
    float getPositionFraction() const noexcept { return loop.getPositionFraction (capacity); }
    double getPositionSeconds() const noexcept;
    const Loop& getLoop() const noexcept { return loop; }
    const AudioFileLoader& getFileLoader() const noexcept { return fileLoader; }
    float getInputLevel() const noexcept { return inputLevel.load (std::memory_order_relaxed); }
    float getOutputLevel() const noexcept { return outputLevel.load (std::memory_order_relaxed); }

    std::atomic<bool> recordSwitch{false}, playSwitch{false}, reverseSwitch{false};
    std::atomic<bool> metering{false};

protected:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    void parameterStored (int index, float value) override;
    void triggered (int index) override;
    void stateAttached() override;

private:
    void runCommand (int index);
    // Allocated outside the lock, swapped in under it, freed after it.
    void growForRecording();
    void toggle (std::atomic<bool>& on, std::atomic<bool>& other1, std::atomic<bool>& other2);

    Loop loop;
    Loop::Rules rules;
    PreRollRing ring;
    juce::CriticalSection lock;
    // Held by whatever swaps or resizes the buffer and by the display's scan; never by the audio
    // thread, so a long scan silences nothing.
    juce::CriticalSection swapLock;
    // Commands from other threads wait here for the message thread.
    LoopCommandQueue commands{[this] (int index) { runCommand (index); }};
    AudioFileLoader fileLoader;
    qs::core::SmoothedParameterValue gainReader{0.0f};
    std::atomic<float> gainDb{0.0f}, gainFactor{1.0f};
    int recordTrigger = -1, playTrigger = -1, reverseTrigger = -1, halfTrigger = -1, doubleTrigger = -1;
    double loopSeconds = defaultLoopSeconds;
    int fadeLength = 432;
    int capacity = 0;
    // Written by the audio thread, read by the meters.
    std::atomic<float> inputLevel{0.0f}, outputLevel{0.0f};
};

// 10^(dB/20) above -100 dB, else 0.
float loopGainFactor (float decibels) noexcept;
} // namespace qs::dsp
