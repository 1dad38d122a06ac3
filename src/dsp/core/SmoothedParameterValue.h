#pragma once

#include "core/ModulationEngineTable.h"
#include "modulation/ModulationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <bit>

namespace qs::core
{
// Ramp length of the modulation offset, in samples.
inline constexpr int modulationSmoothingSamples = 128;

// The one way audio code reads a continuous parameter: the owner's base value (`target`) ramped
// over the user's control smoothing time, plus the parameter's current modulation with its own
// 128-sample ramp, limited to the parameter's range. A plain record owned by value.
struct SmoothedParameterValue
{
    explicit SmoothedParameterValue (float initialValue = 0.0f) noexcept : target (initialValue) {}

    // Base value in the parameter's own units, written by the owner or a parameter listener on any
    // thread while the audio thread reads it.
    std::atomic<float> target{0.0f};
    juce::String parameterId;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
    qs::modulation::ModulationEngine::ParameterState* cachedSlot = nullptr;
    int cachedSlotCount = -1;
    double sampleRate = 44100.0;
    int modulationRampSamples = modulationSmoothingSamples;
    int seenSmoothingVersion = -1;
    int baseRampSamples = 0;
    float baseCurrent = 0.0f;
    float baseTarget = 0.0f;
    float baseStep = 0.0f;
    int baseRemaining = 0;
    float offsetCurrent = 0.0f;
    float offsetTarget = 0.0f;
    float offsetStep = 0.0f;
    int offsetRemaining = 0;

    // A steady reader answers from steadyValue while its target stays the reached one (bit for bit)
    // and the bindings count (a multiple of four) is the one it saw; an offset leaving zero moves
    // that count. Both sit in steadyKey, the count in the high half and the target's bits in the
    // low one, so that a call compares once. A reader whose parameter has a modulation state with
    // an offset keeps the count plus one and also waits for the engine's clock and the state's
    // offset to stay; notSteadyKey matches no count.
    static constexpr juce::uint64 notSteadyKey = (juce::uint64)2 << 32;
    static constexpr juce::uint64 stateMark = (juce::uint64)1 << 32;
    juce::uint64 steadyKey = notSteadyKey;
    float steadyValue = 0.0f;
    const qs::modulation::ModulationEngine* steadyEngine = nullptr;
    juce::int64 steadyClock = 0;
    float steadyOffset = 0.0f; // of cachedSlot

    // Binds to a parameter: its range becomes the limits (kept when the tree lacks the parameter).
    // Does not touch `target`.
    void attach (juce::AudioProcessorValueTreeState* newTree, const juce::String& newParameterId);

    void prepare (double newSampleRate);
    // The limits until a binding gives the parameter's own.
    void setRange (float minimum, float maximum) noexcept
    {
        rangeMin = minimum;
        rangeMax = maximum;
        steadyKey = notSteadyKey;
    }
    void snapToTarget() noexcept;
    void advance (int numSamples) noexcept;
    float getNextValue() noexcept
    {
        const auto key = (juce::uint64)modulationBindingsVersion.load (std::memory_order_relaxed) << 32 |
                         std::bit_cast<juce::uint32> (target.load (std::memory_order_relaxed));
        if (key == steadyKey)
            return steadyValue;
        if (key + stateMark == steadyKey && steadyEngine->clock == steadyClock &&
            cachedSlot->offset.load (std::memory_order_relaxed) == steadyOffset)
            return steadyValue;
        return nextValueAfterCheck();
    }
    float skip (int numSamples) noexcept;

    // A ramp has samples left or a modulation offset is wanted; owners then update in chunks.
    bool isMoving() const noexcept
    {
        return baseRemaining > 0 || offsetRemaining > 0 || !(offsetTarget == 0.0f);
    }

    // The value with the parameter's current modulation, limited to the range; no ramp.
    float applyModulation (float value) noexcept;

    // True when the getNextValue calls of a block would all return getCurrentValue and change
    // nothing: no ramp runs, the target is the one reached, the smoothing time is the one seen and
    // the modulation offset is the current one. Asked once per block, before its samples.
    bool isSteady() noexcept;
    float getCurrentValue() const noexcept { return limit (baseCurrent + offsetCurrent); }

    float limit (float value) const noexcept
    {
        // A NaN lands on rangeMin, so that nothing outside the range is ever handed out.
        return value >= rangeMin ? (value < rangeMax ? value : rangeMax) : rangeMin;
    }

private:
    float nextValueAfterCheck() noexcept;
    qs::modulation::ModulationEngine::ParameterState*
    findRuntime (qs::modulation::ModulationEngine& engine) noexcept;
};
} // namespace qs::core
