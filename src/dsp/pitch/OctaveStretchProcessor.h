#pragma once

#include "core/MessageThreadTrigger.h"
#include "dsp/core/LinearRamp.h"
#include "dsp/pitch/StretchEngine.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qs::dsp::pitchshift
{
// Stereo, in-place pitch shifter around the stretch engine, with five outputs at -2 .. +2 octaves
// under one common transposition, each with its own ramped and gated gain, plus a dry signal
// (as it comes or delayed by the engine's latency). Settings that need a new engine only raise a
// request, handed to the message thread, which builds the engine and swaps it in under a spin lock
// that the audio thread only tries (the block passes unchanged while it is held).
class OctaveStretchProcessor
{
public:
    static constexpr int numOctaves = StretchEngine::numOutputs;
    static constexpr float silentLevel = 1e-4f;

    struct EngineSize
    {
        int blockSamples = 0;
        int intervalSamples = 0;
    };
    // The engine block and interval for a rate and the two settings (0 = automatic).
    static EngineSize engineSizeFor (double sampleRate, int blockSamples, int intervalSamples) noexcept;

    OctaveStretchProcessor();
    ~OctaveStretchProcessor();

    // Message thread, before playback. Again at the same rate and block size it only resets (no
    // allocation); a pending rebuild is then left to the message thread.
    void prepare (double sampleRate, int maximumBlockSize);
    // Audio thread, in place, numSamples <= the prepared block size.
    void process (float* left, float* right, int numSamples) noexcept;
    // Any thread; false when a swap holds the lock. Gates and ramps stay.
    bool reset() noexcept;
    // The current engine's latency (the dry line's delay); 0 without an engine.
    int getLatencySamples() const noexcept { return latency.load (std::memory_order_acquire); }

    // Written by the owner, read once per block.
    std::array<std::atomic<float>, numOctaves> octaveLevels{0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    std::atomic<float> dryLevel{0.0f};
    std::atomic<bool> delayDry{false};

    // Any thread, the audio thread included: the value is stored and the engine takes it at the
    // start of the next processed block; on the message thread it is also applied at once.
    void setTransposeSemitones (float semitones) noexcept;
    void setTonalityLimit (float hz) noexcept;
    void setFormantFactor (float factor) noexcept;
    void setFormantCompensate (bool on) noexcept;
    void setFormantBase (float hz) noexcept;

    // Any thread: a changed value requests a new engine, built on the message thread.
    void setBlockSamples (int samples) noexcept;
    void setIntervalSamples (int samples) noexcept;
    void setSplitComputation (bool on) noexcept;
    bool isRebuildRequested() const noexcept { return rebuildRequested.load(); }

    // Called on the message thread after a rebuild swapped a new engine in.
    std::function<void()> onEngineRebuilt;

protected:
    // Guards the engine, its settings and the dry line.
    juce::SpinLock engineLock;

private:
    void rebuildIfRequested();
    std::unique_ptr<StretchEngine> buildEngine() const;
    void swapEngine (std::unique_ptr<StretchEngine> newEngine);
    void applyEngineSettings (StretchEngine& target) const noexcept;
    void engineSettingsChanged() noexcept;
    template <typename T> void storeEngineSetting (std::atomic<T>& setting, T value) noexcept
    {
        setting.store (value);
        engineSettingsChanged();
    }
    template <typename T> void storeRebuildSetting (std::atomic<T>& setting, T value) noexcept
    {
        if (setting.exchange (value) != value)
        {
            rebuildRequested = true;
            rebuildTrigger.trigger();
        }
    }
    void snapRamps() noexcept;

    struct Gate
    {
        float current = 0.0f, target = 0.0f;
    };

    std::atomic<float> transposeSemitones{0.0f};
    std::atomic<float> tonalityLimitHz{0.0f};
    std::atomic<float> formantFactor{1.0f};
    std::atomic<bool> formantCompensate{false};
    std::atomic<float> formantBaseHz{0.0f};
    std::atomic<int> blockSamplesSetting{0}, intervalSamplesSetting{0};
    std::atomic<bool> splitComputationSetting{false};
    std::atomic<bool> rebuildRequested{false};
    std::atomic<bool> pendingEngineUpdate{false};

    double sampleRate = 44100.0;
    int maximumBlockSize = 512;
    bool prepared = false;
    float gateStep = 1.0f / 256.0f;

    std::mutex rebuildMutex;
    std::unique_ptr<StretchEngine> engine;
    std::array<std::vector<float>, numOctaves> outputBuffers;
    std::vector<float> dryLine; // two channels, each dryMask + 1 long
    size_t dryMask = 0, dryWriteIndex = 0;
    std::atomic<int> latency{0};

    std::array<Gate, numOctaves> gates;
    std::array<LinearRamp, numOctaves> levelRamps;
    LinearRamp dryRamp;
    // Last: gone first, before anything its handler touches.
    qs::core::MessageThreadTrigger rebuildTrigger{[this] { rebuildIfRequested(); }};
};
} // namespace qs::dsp::pitchshift
