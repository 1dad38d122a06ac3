#pragma once

#include "dsp/core/EffectBase.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace qs::dsp
{
// Convolves the signal with an impulse response loaded from an audio file, with a dry/wet mix,
// an output gain and a 10 ms on/off fade of its own. Identifiers are fixed ("irEnabled", "irMix",
// "irOutputGain"). Files are read on the calling (message) thread; the convolution builds its
// engines on its queue's thread and switches to them on the audio thread with its own crossfade.
class IRLoader : public EffectBase
{
public:
    static constexpr double maximumSeconds = 20.0;
    static constexpr int headSize = 256; // non-uniform head: no added latency
    static constexpr float dryShare = 0.125f;
    static constexpr int convolutionCall = 256; // longest call the convolution is prepared for

    IRLoader();
    ~IRLoader() override;

    // Message thread. A path that is not a regular file, or a file that cannot be read, is empty
    // or is longer than 20 s, is refused with a message and the previous impulse response stays.
    // Before prepare the path is only stored (prepare loads it).
    juce::Result loadIrFile (const juce::String& path);
    // Loads the stored path again; a stored path that has become invalid leaves nothing loaded.
    juce::Result reloadIrFile();
    // Forgets the path; the convolution's history is cleared before it is used again.
    void clearIr();

    juce::String getIrFilePath() const;
    // The stored path while it still names a regular file; otherwise empty.
    juce::String getExistingIrFilePath() const;

    bool isEnabled() const noexcept override { return enabled.load(); }
    bool isLoaded() const noexcept { return loaded.load(); }
    // Samples of the impulse response the convolution runs now (audio-thread state; for tests).
    int getCurrentIrSize() const;

    std::atomic<bool> enabled{false};
    qs::core::SmoothedParameterValue mix{1.0f}, outputGain{0.0f};

private:
    bool processesWhileOff() const noexcept override { return true; }
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    juce::Result readAndHandOver (const juce::String& path);

    // The convolution with its queue, whose thread runs while it lives. Built at the first
    // impulse response handed over, so that an instance without one starts no thread.
    struct Engine
    {
        // The queue outlives the convolution that posts to it.
        juce::dsp::ConvolutionMessageQueue queue{1000};
        juce::dsp::Convolution convolution{juce::dsp::Convolution::NonUniform{headSize}, queue};
    };
    // Message thread. Builds the engine, prepared when the loader is, and publishes it.
    Engine& getOrBuildEngine();
    void prepareConvolution (Engine& engine);

    std::unique_ptr<Engine> ownedEngine;
    std::atomic<Engine*> engine{nullptr}; // what the audio thread uses once published

    std::atomic<bool> prepared{false};
    std::atomic<bool> loaded{false};
    std::atomic<bool> clearRequested{false};
    double preparedRate = 0.0;
    int preparedBlock = 0;

    juce::String path;
    juce::CriticalSection pathLock; // message thread only

    juce::LinearSmoothedValue<float> onOff{0.0f};
    juce::AudioBuffer<float> scratch;
};
} // namespace qs::dsp
