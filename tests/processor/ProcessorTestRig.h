#pragma once

#include "core/ModulationEngineTable.h"
#include "processor/QsEffectAudioProcessor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qs::test
{
// Entries of the process-wide modulation-engine table that belong to the tree (null: free entries).
inline int modulationTableEntriesFor (const juce::AudioProcessorValueTreeState* tree)
{
    int count = 0;
    for (const auto& entry : qs::core::modulationEngineTable)
        if (entry.tree.load() == tree)
            ++count;
    return count;
}

// One logged call of a probe effect.
struct ProbeCall
{
    std::string name;
    int numChannels = 0;
    int numSamples = 0;
};

// A stand-in effect for a chain place: logs every call, optionally reports a latency and runs an
// action on the samples.
class ProbeSlot : public qs::core::ChainSlot
{
public:
    ProbeSlot (std::string probeName, std::vector<ProbeCall>& callLog)
        : name (std::move (probeName)), log (callLog)
    {
    }

    void process (float* const* channels, int numChannels, int numSamples) override
    {
        log.push_back ({name, numChannels, numSamples});
        if (action)
            action (channels, numChannels, numSamples);
    }

    int getLatencySamples() const override { return latency; }

    std::string name;
    std::vector<ProbeCall>& log;
    int latency = 0;
    std::function<void (float* const*, int, int)> action;
};

// Whether a rig's processor was prepared, or is as a host leaves it before it starts audio (the
// editor opens on such a processor when the host's engine is stopped or there is no sound device).
enum class Preparation
{
    prepared,
    neverPrepared
};

inline const char* preparationName (Preparation preparation)
{
    return preparation == Preparation::prepared ? "Prepared" : "NeverPrepared";
}

// A processor prepared for offline rendering, with helpers to run blocks of audio through it.
class ProcessorRig
{
public:
    explicit ProcessorRig (double sampleRate = 48000.0, int maximumBlockSize = 512,
                           Preparation preparation = Preparation::prepared)
        : processor (std::make_unique<QsEffectAudioProcessor>()), rate (sampleRate),
          maxBlock (maximumBlockSize)
    {
        if (preparation == Preparation::neverPrepared)
            return;
        processor->setNonRealtime (true);
        processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor->prepareToPlay (sampleRate, maximumBlockSize);
    }
    explicit ProcessorRig (Preparation preparation) : ProcessorRig (48000.0, 512, preparation) {}

    QsEffectAudioProcessor& operator*() { return *processor; }
    QsEffectAudioProcessor* operator->() { return processor.get(); }

    // Sets a parameter in its own units; false when the layout has no such parameter.
    bool set (const juce::String& id, float value)
    {
        auto* parameter = processor->parameters.getParameter (id);
        if (parameter == nullptr)
            return false;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        return true;
    }

    // Raises a trigger parameter and lowers it again: one rising edge.
    void press (const juce::String& id)
    {
        set (id, 1.0f);
        set (id, 0.0f);
    }

    bool has (const juce::String& id) { return processor->parameters.getParameter (id) != nullptr; }

    // Switches to a mono main input and output without sidechain and prepares again.
    bool useMonoBuses()
    {
        processor->releaseResources();
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.inputBuses.add (juce::AudioChannelSet::disabled());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        if (!processor->setBusesLayout (mono))
            return false;
        processor->prepareToPlay (rate, maxBlock);
        return true;
    }

    // Runs the signal through in blocks of blockSize samples (both channels the same signal
    // unless right is given) and returns the output.
    juce::AudioBuffer<float> render (const std::vector<float>& left, int blockSize,
                                     const std::vector<float>* right = nullptr, bool bypassed = false)
    {
        const auto total = (int)left.size();
        juce::AudioBuffer<float> out (2, total);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = std::min (blockSize, total - start);
            block.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                block.setSample (0, i, left[(size_t)(start + i)]);
                block.setSample (
                    1, i, right != nullptr ? (*right)[(size_t)(start + i)] : left[(size_t)(start + i)]);
            }
            if (bypassed)
                processor->processBlockBypassed (block, midi);
            else
                processor->processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
        }
        return out;
    }

    std::unique_ptr<QsEffectAudioProcessor> processor;
    double rate;
    int maxBlock;
};
} // namespace qs::test
