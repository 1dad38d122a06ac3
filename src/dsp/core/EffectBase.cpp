/*
 * Runs what the effects have in common: a list of parameter entries tied to a tree, and a block
 * path around the derived class's own processing. Changes arrive in parameterChanged and go
 * through store to the variable the entry points at; attachToState sends the current values the
 * same way. Audio passes from processStereo in pieces to processChunk, where the fade keeps the
 * dry signal, the effect works in place and the fade mixes the two. Until prepare has run, blocks
 * pass unchanged.
 */
#include "dsp/core/EffectBase.h"

#include "core/LevelConversions.h"
#include "core/SampleGuards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qs::dsp
{
// slotPrefix copies prefix, not the moved-from argument; this relies on prefix being declared
// before slotPrefix in the class.
EffectBase::EffectBase (juce::String defaultPrefix) : prefix (std::move (defaultPrefix)), slotPrefix (prefix)
{
}

EffectBase::~EffectBase()
{
    // The tree holds a plain pointer to this listener, so a tree still set here must be alive;
    // setState with null beforehand releases it.
    detachFromState();
}

int EffectBase::addEntry (Entry entry)
{
    // Formed at once from the present prefixes, so getParameterId works before any tree is set.
    formIdentifier (entry);
    parameters.push_back (std::move (entry));
    return (int)parameters.size() - 1;
}

void EffectBase::formIdentifier (Entry& entry) const
{
    switch (entry.naming)
    {
    case Naming::whole:
        break;
    case Naming::slot:
        entry.identifier = slotPrefix + entry.suffix;
        break;
    case Naming::shared:
        entry.identifier = (sharedPrefix.isNotEmpty() ? sharedPrefix : prefix) + entry.suffix;
        break;
    case Naming::own:
        entry.identifier = prefix + entry.suffix;
        break;
    }
}

void EffectBase::formIdentifiers()
{
    for (auto& entry : parameters)
        formIdentifier (entry);
}

void EffectBase::rebind()
{
    // Detaching comes first because listeners are removed by the identifiers they were added
    // under, which formIdentifiers overwrites. The tree pointer survives detachFromState, so
    // attachToState finds it again.
    auto* boundTree = tree;
    if (boundTree != nullptr)
        detachFromState();
    formIdentifiers();
    if (boundTree != nullptr)
        attachToState();
}

int EffectBase::addValue (const juce::String& suffix, std::atomic<float>& value)
{
    Entry e{suffix, {}, Kind::value};
    e.value = &value;
    return addEntry (std::move (e));
}

void EffectBase::readUnderSharedPrefix (int index)
{
    // Only the naming changes here; the old identifier stays in place until rebind has detached
    // with it.
    parameters[(size_t)index].naming = Naming::shared;
    rebind();
}

void EffectBase::useSlotPrefix (int index)
{
    parameters[(size_t)index].naming = Naming::slot;
    rebind();
}

void EffectBase::setWholeIdentifier (int index, const juce::String& identifier)
{
    auto& entry = parameters[(size_t)index];
    entry.naming = Naming::whole;
    entry.identifier = identifier;
    rebind();
}

void EffectBase::setSharedPrefix (const juce::String& newSharedPrefix)
{
    sharedPrefix = newSharedPrefix;
    rebind();
}

int EffectBase::addContinuous (const juce::String& suffix, qs::core::SmoothedParameterValue& reader)
{
    Entry e{suffix, {}, Kind::continuous};
    e.reader = &reader;
    return addEntry (std::move (e));
}

int EffectBase::addSwitch (const juce::String& suffix, std::atomic<bool>& value)
{
    Entry e{suffix, {}, Kind::toggle};
    e.toggle = &value;
    return addEntry (std::move (e));
}

int EffectBase::addTrigger (const juce::String& suffix)
{
    return addEntry (Entry{suffix, {}, Kind::trigger});
}

int EffectBase::addChoice (const juce::String& suffix, std::atomic<int>& value, int minValue, int maxValue)
{
    Entry e{suffix, {}, Kind::choice};
    e.choice = &value;
    e.minValue = minValue;
    e.maxValue = maxValue;
    return addEntry (std::move (e));
}

int EffectBase::addContinuous (const juce::String& suffix, qs::core::SmoothedParameterValue& reader,
                               float minValue, float maxValue)
{
    reader.setRange (minValue, maxValue);
    return addContinuous (suffix, reader);
}

void EffectBase::setState (juce::AudioProcessorValueTreeState* newTree, const juce::String& newPrefix)
{
    setState (newTree, newPrefix, {});
}

void EffectBase::setState (juce::AudioProcessorValueTreeState* newTree, const juce::String& newPrefix,
                           const juce::String& newSlotPrefix)
{
    if (tree != nullptr)
        detachFromState();
    tree = newTree;
    prefix = newPrefix;
    // An empty slot prefix also replaces an earlier one, so the two-argument setState puts slot
    // entries back under the main prefix.
    slotPrefix = newSlotPrefix.isEmpty() ? newPrefix : newSlotPrefix;
    formIdentifiers();
    if (tree != nullptr)
        attachToState();
}

void EffectBase::attachToState()
{
    if (tree == nullptr)
        return;

    // Listening starts before the values are read, so a change between the two steps is not
    // missed.
    for (const auto& entry : parameters)
        if (entry.identifier.isNotEmpty())
            tree->addParameterListener (entry.identifier, this);

    // Keeps store from firing a trigger whose saved value happens to be above 0.5.
    attaching = true;
    for (int i = 0; i < (int)parameters.size(); ++i)
    {
        auto& entry = parameters[(size_t)i];
        if (entry.identifier.isEmpty())
            continue;
        const auto* raw = tree->getRawParameterValue (entry.identifier);
        // An identifier the tree does not know leaves the entry's variable at its present value.
        if (raw == nullptr)
            continue;
        if (entry.kind == Kind::continuous)
            entry.reader->attach (tree, entry.identifier);
        store (i, raw->load());
    }
    attaching = false;
    // Runs once all values are stored, so a derived class can use several parameters together
    // here.
    stateAttached();
}

void EffectBase::detachFromState()
{
    if (tree == nullptr)
        return;
    for (const auto& entry : parameters)
        if (entry.identifier.isNotEmpty())
            tree->removeParameterListener (entry.identifier, this);
}

void EffectBase::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID.isEmpty())
        return;
    for (int i = 0; i < (int)parameters.size(); ++i)
    {
        // The search stops at the first match, so identifiers need to be distinct within one list.
        if (parameters[(size_t)i].identifier == parameterID)
        {
            store (i, newValue);
            return;
        }
    }
}

void EffectBase::store (int index, float value) noexcept
{
    auto& entry = parameters[(size_t)index];
    switch (entry.kind)
    {
    case Kind::continuous:
        entry.reader->target = value;
        break;
    case Kind::toggle:
        entry.toggle->exchange (value > 0.5f);
        break;
    case Kind::choice:
    {
        // Truncates toward zero, then limits: with a range of 0 to 3, 2.9 gives 2 and 7 gives 3;
        // NaN and infinity count as 0 before the limit. Double holds INT_MIN and INT_MAX exactly,
        // which keeps the cast to int in range.
        const double truncated = std::isfinite (value) ? std::trunc ((double)value) : 0.0;
        const double limited = std::clamp (truncated, (double)entry.minValue, (double)entry.maxValue);
        entry.choice->exchange ((int)limited);
        break;
    }
    case Kind::value:
        entry.value->exchange (value);
        break;
    case Kind::trigger:
    {
        // lastValue is updated even while attaching, so a button found at 1 has to fall to 0.5 or
        // below before it can fire.
        const bool rising = entry.lastValue <= 0.5f && value > 0.5f;
        entry.lastValue = value;
        if (rising && !attaching)
            triggered (index);
        // Leaves without parameterStored: a trigger reports through triggered alone.
        return;
    }
    }
    parameterStored (index, value);
}

void EffectBase::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    maximumBlock = std::max (1, maximumBlockSize);
    enableFade.prepare (maximumBlock);
    for (auto& entry : parameters)
        if (entry.kind == Kind::continuous)
            entry.reader->prepare (sampleRate);
    prepareEffect (sampleRate, maximumBlock);
    // reset would also clear both peaks, so effects that keep them clear only their own state.
    if (keepsPeaksAcrossPrepare)
        resetEffect();
    else
        reset();
    skippedBlocks = false;
    // Read after prepareEffect, so a latency that depends on the new rate or buffers is the one
    // stored.
    latencySamples.store (getLatencySamples());
}

void EffectBase::updateLatency()
{
    const int now = getLatencySamples();
    // The exchange stores the new value and returns the old one, so the callback runs only on a
    // real change and already sees the new latency.
    if (latencySamples.exchange (now) != now && onLatencyChanged)
        onLatencyChanged();
}

float EffectBase::getOutputLevelDb() const noexcept
{
    return gainToDecibels (outputPeak);
}

void EffectBase::reset() noexcept
{
    resetEffect();
    inputPeak = 0.0f;
    outputPeak = 0.0f;
}

void EffectBase::processMono (float* samples, int numSamples) noexcept
{
    processStereo (samples, nullptr, numSamples);
}

void EffectBase::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (maximumBlock <= 0 || left == nullptr)
        return; // not prepared: pass through
    // The same buffer passed twice is treated as mono; otherwise in-place processing would run
    // over it twice.
    if (right == left)
        right = nullptr;
    if (numSamples > 0 && isResting())
    {
        // Off with no fade or restart to run: what the first chunk would find, without the
        // floating-point mode switch.
        enableFade.fadeState = EnableFade::steady;
        skippedBlocks = true;
        return;
    }
    // Flush-to-zero and denormals-are-zero for the call, whoever calls; the previous mode returns.
    const juce::ScopedNoDenormals noDenormals;

    // A caller with a longer block than announced is served in pieces of the prepared size.
    for (int start = 0; start < numSamples; start += maximumBlock)
    {
        // With a prepared size of 512, a call with 1200 samples runs as 512, 512 and 176.
        const int n = std::min (maximumBlock, numSamples - start);
        processChunk (left + start, right != nullptr ? right + start : nullptr, n);
    }
}

bool EffectBase::isResting() const noexcept
{
    // A waiting restart request counts as work, so the block takes the full path and beginBlock
    // consumes the request.
    return !enableFade.active && !(enableFade.gain > 0.0f) && !enableFade.restartPending &&
           !enableFade.enabled.load (std::memory_order_acquire) &&
           !enableFade.restartRequested.load (std::memory_order_acquire) && !processesWhileOff();
}

void EffectBase::processChunk (float* left, float* right, int numSamples) noexcept
{
    // beginBlock stands first in the condition because it must run for each chunk: it follows the
    // switch and copies the dry input before processEffect overwrites it.
    if (!enableFade.beginBlock (left, numSamples, right) && !processesWhileOff())
    {
        skippedBlocks = true;
        return;
    }
    // Clears what the effect remembers from before the gap, so old delay or filter content does
    // not sound in the new fade-in.
    if (skippedBlocks && resetsAfterSkippedBlocks)
        resetEffect();
    skippedBlocks = false;

    // Read once per chunk, so a flag changed by another thread cannot leave one peak measured
    // without the other.
    const bool metering = meteringRequested();
    if (metering)
    {
        const float peak = blockPeak (left, right, numSamples);
        // A non-finite peak is dropped and the meter keeps its previous level.
        if (!isNonFinite (peak))
            inputPeak = peak;
    }

    processEffect (left, right, numSamples);

    if (metering)
    {
        const float peak = blockPeak (left, right, numSamples);
        if (!isNonFinite (peak))
            outputPeak = peak;
    }

    // Has to come before endBlock, or a NaN would be mixed into the faded output. It follows the
    // metering so that the zeroed peaks stand.
    if (guardsNonFinite && guardOutput (left, right, numSamples))
    {
        resetEffect();
        inputPeak = 0.0f;
        outputPeak = 0.0f;
    }

    // The output peak above is thus the effect's full signal, before the fade mixes in the dry
    // one. For an effect working while off, the fade is steady and this call changes nothing.
    enableFade.endBlock (left, numSamples, right);
    blockFinished (left, right, numSamples);
}

float EffectBase::blockPeak (const float* left, const float* right, int numSamples) noexcept
{
    // The common case, all samples finite, in a scan that vectorises.
    if (const float largest = largestMagnitude (left, right, numSamples); !isNonFinite (largest))
        return largest;
    float peak = 0.0f;
    for (const float* channel : {left, right})
    {
        if (channel == nullptr)
            continue;
        for (int i = 0; i < numSamples; ++i)
        {
            const float magnitude = std::abs (channel[i]);
            // Written as a negation because comparisons with NaN are false: a NaN enters the
            // branch and is returned, where a plain greater-than would pass over it.
            if (!(magnitude <= peak))
            {
                if (isNonFinite (magnitude))
                    return magnitude; // the caller refuses a non-finite peak
                peak = magnitude;
            }
        }
    }
    return peak;
}

bool EffectBase::guardOutput (float* left, float* right, int numSamples) noexcept
{
    bool found = zeroNonFinite (left, numSamples);
    // The call stands left of the operator so that the right channel is cleaned even when the left
    // one already had a bad sample.
    if (right != nullptr)
        found = zeroNonFinite (right, numSamples) || found;
    return found;
}
} // namespace qs::dsp
