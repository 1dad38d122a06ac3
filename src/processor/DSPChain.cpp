#include "processor/DSPChain.h"

#include "modulation/ModulationEngine.h"
#include "core/SampleGuards.h"

#include <cmath>

namespace qs::core
{
DSPChain::DSPChain()
{
    // The effects of the stages are members above their slots; each one that exists puts its slot
    // into its place here. Places left null pass their audio unchanged.
    inputSlots[0] = &inputFilterSlot;
    inputSlots[1] = &noiseGateSlot;
    preSlots[0] = &preFilterSlot;
    preSlots[1] = &preCompressorSlot;
    toneSlots.toneFilter1 = &toneFilter1Slot;
    toneSlots.toneFilter2 = &toneFilter2Slot;
    postSlots[0] = &postCompressorSlot;
    postSlots[9] = &postFilterSlot;
    limiterSlot = &limiterEffectSlot;
}

DSPChain::~DSPChain() = default;

void DSPChain::attachParameters (juce::AudioProcessorValueTreeState* newTree)
{
    tree = newTree;
    eq1Mode = nullptr;
    eq2Mode = nullptr;
    if (tree == nullptr)
        return;

    eq1Mode = tree->getRawParameterValue ("eq1Mode");
    eq2Mode = tree->getRawParameterValue ("eq2Mode");

    // Every effect detaches from an earlier binding before it attaches.
    noiseGate.setState (tree);
    inputFilter.setState (tree, "flt3");
    preFilter.setState (tree, "flt0");
    preCompressor.setState (tree, "comp");
    toneFilter1.setState (tree, "flt1");
    toneFilter2.setState (tree, "flt2");
    postCompressor.setState (tree, "comp2");
    postFilter.setState (tree, "flt4");
    limiter.setState (tree);

    testPlayerGainReader.attach (tree, "testPlayerGain");
    testGenGainReader.attach (tree, "testGenGain");
    testGenFrequencyReader.attach (tree, "testGenFrequency");
}

void DSPChain::prepareEffects()
{
    inputFilter.prepare (sampleRate, blockSize, 2);
    preFilter.prepare (sampleRate, blockSize, 2);
    noiseGate.prepare (sampleRate, blockSize);
    preCompressor.prepare (sampleRate, blockSize);
    toneFilter1.prepare (sampleRate, blockSize, 2);
    toneFilter2.prepare (sampleRate, blockSize, 2);
    postCompressor.prepare (sampleRate, blockSize);
    postFilter.prepare (sampleRate, blockSize, 2);
}

void DSPChain::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    blockSize = maxCallSamples;
    scratch.assign ((size_t)maxCallSamples, 0.0f);
    prepareEffects();
    limiter.prepare (sampleRate, maxCallSamples);

    tailBuffer.setSize (2, maxCallSamples);
    tailBuffer.clear();
    tailsPending = false;

    looperReturnBuffer.setSize (2, maxCallSamples);
    looperReturnBuffer.clear();
    looperReturnPending = false;

    testPlayerGainReader.prepare (sampleRate);
    testGenGainReader.prepare (sampleRate);
    testGenFrequencyReader.prepare (sampleRate);
}

void DSPChain::resetState()
{
    prepareEffects();
    tailsPending = false;
    limiter.prepare (sampleRate, maxCallSamples);
    if (modulationEngine != nullptr)
        modulationEngine->prepare (sampleRate, blockSize);
}

void DSPChain::switchSnapshot (int, int) {}

void DSPChain::restartSnapshot (int) {}

void DSPChain::reset()
{
    for (auto* filter : { &inputFilter, &preFilter, &toneFilter1, &toneFilter2, &postFilter })
        filter->reset();
}

void DSPChain::updateTempo (double) {}

void DSPChain::setTransport (double, bool) {}

void DSPChain::setBeatsPerBar (int, int) {}

void DSPChain::processMidi (const juce::MidiBuffer& midi) { heldNotes.processMidi (midi); }

void DSPChain::processTestSources (juce::AudioBuffer<float>& buffer, juce::AudioProcessorValueTreeState*,
                                   int c, int n)
{
    if (modulationEngine == nullptr || !modulationEngine->wantsAudio || c <= 0 || n <= 0)
        return;

    const auto count = std::min (n, (int)scratch.size());
    if (c >= 2)
    {
        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);
        for (int j = 0; j < count; ++j)
            scratch[(size_t)j] = (left[j] + right[j]) * 0.5f;
        modulationEngine->writePlayerRing (scratch.data(), count);
    }
    else
    {
        modulationEngine->writePlayerRing (buffer.getReadPointer (0), n);
    }
}

void DSPChain::runSlot (ChainSlot* slot, juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (slot == nullptr || c <= 0)
        return;
    slot->process (buffer.getArrayOfWritePointers(), std::min (c, 2), n);
}

void DSPChain::runOrderedStage (std::uint64_t word, int positions, const std::array<ChainSlot*, 16>& slots,
                                juce::AudioBuffer<float>& buffer, int c, int n)
{
    for (int i = 0; i < positions; ++i)
    {
        const auto v = orderField (word, i);
        if (v < positions)
            runSlot (slots[(size_t)v], buffer, c, n);
    }
}

void DSPChain::processInputChain (juce::AudioBuffer<float>& buffer, int c, int n)
{
    runOrderedStage (inputChainOrder, inputPositions, inputSlots, buffer, c, n);
}

void DSPChain::processPreChain (juce::AudioBuffer<float>& buffer, int c, int n)
{
    runOrderedStage (preChainOrder, prePositions, preSlots, buffer, c, n);
}

void DSPChain::processToneChain (juce::AudioBuffer<float>& buffer, int c, int n)
{
    const auto firstMode = eq1Mode != nullptr ? (int)eq1Mode->load() : 0;
    runSlot (firstMode == 0 ? toneSlots.eq1Graphic : toneSlots.eq1Parametric, buffer, c, n);
    runSlot (toneSlots.toneFilter1, buffer, c, n);
    runSlot (toneSlots.saturator, buffer, c, n);
    runSlot (toneSlots.toneFilter2, buffer, c, n);
    const auto secondMode = eq2Mode != nullptr ? (int)eq2Mode->load() : 0;
    runSlot (secondMode == 0 ? toneSlots.eq2Graphic : toneSlots.eq2Parametric, buffer, c, n);
    runSlot (toneSlots.cabinet, buffer, c, n);
    runSlot (toneSlots.irLoader, buffer, c, n);
}

int DSPChain::findFirstSpaceSlot() const
{
    const auto word = postChainOrder;
    for (int i = 0; i < postPositions; ++i)
    {
        const auto v = orderField (word, i);
        if (v == postReverb || v == postDelay)
            return i;
    }
    return postPositions;
}

void DSPChain::processPostSlot (int type, juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (type >= 0 && type < postPositions)
        runSlot (postSlots[(size_t)type], buffer, c, n);
}

void DSPChain::processPostChainHead (juce::AudioBuffer<float>& buffer, int c, int n)
{
    const auto word = postChainOrder;
    const auto split = findFirstSpaceSlot();
    for (int i = 0; i < split; ++i)
        processPostSlot (orderField (word, i), buffer, c, n);
}

void DSPChain::processPostChainTail (juce::AudioBuffer<float>& buffer, int c, int n, const float*)
{
    const auto word = postChainOrder;
    for (int i = findFirstSpaceSlot(); i < postPositions; ++i)
        processPostSlot (orderField (word, i), buffer, c, n);

    // Only the reverb and the delay ring on for snapshots that were left.
    tailsPending = false;
}

void DSPChain::mixSpilloverTails (juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (!tailsPending)
        return;
    tailsPending = false;
    if (tailBuffer.hasBeenCleared() || n < 1 || c < 1 || n > tailBuffer.getNumSamples())
        return;

    if (c >= 2)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            if (buffer.hasBeenCleared())
                buffer.copyFrom (ch, 0, tailBuffer, ch, 0, n);
            else
                buffer.addFrom (ch, 0, tailBuffer, ch, 0, n);
        }
    }
    else
    {
        if (buffer.hasBeenCleared())
            buffer.copyFrom (0, 0, tailBuffer.getReadPointer (0), n, 0.5f);
        else
            buffer.addFrom (0, 0, tailBuffer, 0, 0, n, 0.5f);
        buffer.addFrom (0, 0, tailBuffer, 1, 0, n, 0.5f);
    }
}

void DSPChain::processOutputStage (juce::AudioBuffer<float>& buffer,
                                   juce::AudioProcessorValueTreeState* parameterTree, int c, int n)
{
    const auto swapped = readParameter (parameterTree, "looperLimiterSwapped", 0.0f) > 0.5f;
    if (swapped)
    {
        runSlot (limiterSlot, buffer, c, n);
        runSlot (looperSlot, buffer, c, n);
    }
    else
    {
        runSlot (looperSlot, buffer, c, n);
        runSlot (limiterSlot, buffer, c, n);
    }
}

void DSPChain::addLooperReturn (juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (!looperReturnPending)
        return;
    looperReturnPending = false;
    if (looperReturnBuffer.hasBeenCleared())
        return;

    const auto channels = std::min (looperReturnBuffer.getNumChannels(), c);
    const auto samples = std::min (looperReturnBuffer.getNumSamples(), n);
    const auto destinationClear = buffer.hasBeenCleared();
    for (int ch = 0; ch < channels; ++ch)
    {
        if (destinationClear)
            buffer.copyFrom (ch, 0, looperReturnBuffer, ch, 0, samples);
        else
            buffer.addFrom (ch, 0, looperReturnBuffer, ch, 0, samples);
    }
}

static int latencyOf (const ChainSlot* slot)
{
    return slot != nullptr ? slot->getLatencySamples() : 0;
}

int DSPChain::getSaturatorLatency() const
{
    return latencyOf (toneSlots.saturator);
}
int DSPChain::getPitchShifterLatency() const
{
    return latencyOf (preSlots[2]);
}
int DSPChain::getPitchCorrectionLatency() const
{
    return latencyOf (inputSlots[3]);
}
int DSPChain::getVocoderLatency() const
{
    return latencyOf (inputSlots[5]);
}
int DSPChain::getDeEsserLatency() const
{
    return latencyOf (inputSlots[7]);
}
int DSPChain::getFormantShifterLatency() const
{
    return latencyOf (inputSlots[4]);
}
int DSPChain::getLimiterLatency() const
{
    return latencyOf (limiterSlot);
}

float DSPChain::readParameter (juce::AudioProcessorValueTreeState* parameterTree, juce::StringRef id,
                               float defaultValue)
{
    if (parameterTree == nullptr)
        return defaultValue;
    if (auto* raw = parameterTree->getRawParameterValue (id))
        return raw->load();
    return defaultValue;
}

bool DSPChain::zeroNonFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    bool found = false;
    const auto channels = std::min (numChannels, buffer.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
        found = qs::dsp::zeroNonFinite (buffer.getWritePointer (ch), numSamples) || found;
    return found;
}
} // namespace qs::core
