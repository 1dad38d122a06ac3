#pragma once

#include "core/RelaxedAtomic.h"

#include "dsp/core/BlockDelayLine.h"
#include "dsp/core/SmoothedParameterValue.h"
#include "processor/OutputHighPass.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::core
{
class DSPChain;

// What surrounds the effect chain on its way out: the dry copy and its delay for the dry/wet mix,
// the bypass path's delay, the right channel's delay and polarity, the output high-pass, output
// gain and pan, the chain's output places, the mix, the last guard and the output meter.
class OutputStage
{
public:
    void bind (juce::AudioProcessorValueTreeState& tree);
    void prepare (double sampleRate, int maximumBlockSize);

    // The dry copy of a sub-block, after the input gain.
    void storeDry (const juce::AudioBuffer<float>& buffer, int c, int n);
    // Feeds the bypass delay with the first k channels; with write the delayed samples replace
    // them (the bypassed path), otherwise the buffer is left as it is.
    void delayDrySignal (juce::AudioBuffer<float>& buffer, int k, int latency, bool write);
    // Delays and, when asked, inverts the right channel between the two halves of the post stage.
    void applyRightChannel (juce::AudioBuffer<float>& buffer, int c, int n);
    // High-pass, gain and pan, the chain's output places, mix with the dry signal delayed by the
    // latency, guard and clip, and the output meter.
    void process (juce::AudioBuffer<float>& buffer, int c, int n, int latency, DSPChain& chain,
                  juce::AudioProcessorValueTreeState* tree);

    float getOutputLevel() const noexcept { return outputLevel; }
    int getDryDelayCap() const noexcept { return dryDelayCap; }
    int getDryCapacity() const noexcept { return dryBuffer.getNumSamples(); }
    int getRightDelayCurrent() const noexcept { return rightDelayCurrent; }
    bool isHighPassOn() const noexcept { return outputHighPassOn; }

private:
    void applyRightChannelDelay (float* right, int n);

    std::atomic<float>* outputGain = nullptr;
    std::atomic<float>* outputPan = nullptr;
    std::atomic<float>* outputHP = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* invertRight = nullptr;
    std::atomic<float>* delayRightSamples = nullptr;

    SmoothedParameterValue outputGainReader{0.0f};
    SmoothedParameterValue outputPanReader{0.0f};
    SmoothedParameterValue mixReader{1.0f};
    qs::dsp::OutputHighPass outputHighPass;
    bool outputHighPassOn = false;

    void applyGainAndPan (float* const* channels, int c, int n) noexcept;
    void mixWithDry (float* const* channels, int c, int n, int latency) noexcept;

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> delayedDry;
    qs::dsp::BlockDelayLine dryDelay;
    qs::dsp::BlockDelayLine bypassDelay;
    int dryDelayCap = 0;

    juce::AudioBuffer<float> rightDelayRing;
    int rightDelayWriteIndex = 0;
    int rightDelayCurrent = 0;
    int rightDelayFade = 0;

    qs::core::RelaxedAtomic<float> outputLevel{0.0f}; // read by the editor's meters
};
} // namespace qs::core
