/*
 * Turns a parameter's target into a smoothed value: one ramp follows the base, a second follows
 * the difference modulation makes to it, and their limited sum is handed out. After attach and
 * prepare, advance does the work for both the per-sample and the block-wise reads.
 * nextValueAfterCheck is the slow half of getNextValue: once both ramps have ended it stores the
 * result under a key, and later calls answer from that. Whatever moves the ramps or changes the
 * binding clears the key first.
 */
#include "dsp/core/SmoothedParameterValue.h"

#include "core/ModulationEngineTable.h"
#include "core/SharedSettingsValues.h"

#include <cmath>

namespace qs::core
{
namespace
{
// Whole numbers and ordinary fractions take std::round; an exact half goes to the even neighbour
// by rounding half the value and doubling it. 2.5 gives round (1.25) x 2 = 2, and 3.5 gives round
// (1.75) x 2 = 4.
int roundHalfToEven (double value) noexcept
{
    const double rounded = std::round (value);
    if (std::abs (value - std::trunc (value)) == 0.5)
        return (int)(2.0 * std::round (value * 0.5));
    return (int)rounded;
}

// Moves one linear ramp by n samples; it lands exactly on its target.
void moveRamp (float& current, float target, float& step, int& remaining, int n) noexcept
{
    if (remaining <= 0)
        return;
    if (n >= remaining)
    {
        current = target;
        step = 0.0f;
        remaining = 0;
    }
    else
    {
        remaining -= n;
        current += (float)n * step;
    }
}
} // namespace

void SmoothedParameterValue::attach (juce::AudioProcessorValueTreeState* newTree,
                                     const juce::String& newParameterId)
{
    parameterId = newParameterId;
    tree = newTree;
    steadyKey = notSteadyKey;
    cachedSlot = nullptr;
    // No list has -1 entries, so the first lookup after a new binding really scans.
    cachedSlotCount = -1;

    if (tree == nullptr)
        return;
    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (tree->getParameter (parameterId)))
    {
        const auto& range = parameter->getNormalisableRange();
        rangeMin = range.start;
        rangeMax = range.end;
    }
}

void SmoothedParameterValue::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    modulationRampSamples = juce::jmax (1, modulationSmoothingSamples);
    // The ramp length in samples depends on the rate, so the next advance must work it out again
    // even when the settings count has not moved.
    seenSmoothingVersion = -1;
    snapToTarget();
}

void SmoothedParameterValue::snapToTarget() noexcept
{
    steadyKey = notSteadyKey;
    baseCurrent = baseTarget = target;
    baseStep = 0.0f;
    baseRemaining = 0;
    // Kept as a difference from the limited base, so that base plus offset gives the modulated
    // value at once, without a ramp.
    offsetCurrent = offsetTarget = applyModulation (target) - limit (target);
    offsetStep = 0.0f;
    offsetRemaining = 0;
}

void SmoothedParameterValue::advance (int numSamples) noexcept
{
    steadyKey = notSteadyKey;
    const int version = qs::sharedSettingsChangeCount.load (std::memory_order_acquire);
    if (version != seenSmoothingVersion)
    {
        seenSmoothingVersion = version;
        // Milliseconds to samples: 10 ms at 44100 Hz gives 441. A time of 0 makes the base jump in
        // the branch below.
        const double samples =
            (double)qs::sharedControlSmoothingMs.load (std::memory_order_relaxed) * 0.001 * sampleRate;
        baseRampSamples = samples > 0.0 ? roundHalfToEven (samples) : 0;
        modulationRampSamples = juce::jmax (1, modulationSmoothingSamples);
    }

    if (!(target == baseTarget))
    {
        baseTarget = target;
        if (baseRampSamples > 0)
        {
            // A target that moves in mid-ramp starts a full-length ramp from the value reached so
            // far, so the output has no jump.
            baseRemaining = baseRampSamples;
            baseStep = (target - baseCurrent) / (float)baseRampSamples;
        }
        else
        {
            baseCurrent = target;
            baseStep = 0.0f;
            baseRemaining = 0;
        }
    }

    moveRamp (baseCurrent, baseTarget, baseStep, baseRemaining, numSamples);

    // Taken at the base just moved, not at its target, because the same modulation can shift
    // different base values by different amounts. While the base ramps under modulation this may
    // restart the offset ramp on successive calls.
    const float newOffset = applyModulation (baseCurrent) - limit (baseCurrent);
    if (!(newOffset == offsetTarget))
    {
        offsetTarget = newOffset;
        offsetRemaining = modulationRampSamples;
        offsetStep = (newOffset - offsetCurrent) / (float)modulationRampSamples;
    }

    moveRamp (offsetCurrent, offsetTarget, offsetStep, offsetRemaining, numSamples);
}

bool SmoothedParameterValue::isSteady() noexcept
{
    if (baseRemaining != 0 || offsetRemaining != 0 || !(target == baseTarget) ||
        qs::sharedSettingsChangeCount.load (std::memory_order_acquire) != seenSmoothingVersion)
        return false;
    return applyModulation (baseCurrent) - limit (baseCurrent) == offsetTarget;
}

float SmoothedParameterValue::nextValueAfterCheck() noexcept
{
    steadyKey = notSteadyKey;
    // Read before the work: if the bindings change during advance, the key holds the older count,
    // the next call fails to match it and computes afresh.
    const auto bindings = modulationBindingsVersion.load (std::memory_order_acquire);
    advance (1);
    const float value = limit (baseCurrent + offsetCurrent);
    if (baseRemaining == 0 && offsetRemaining == 0)
    {
        // Nothing ramps: the next calls give the same value until the target or the bindings move,
        // or, for a parameter whose modulation state has an offset, the engine's clock or that
        // offset. A zero offset that starts to move changes the bindings.
        steadyValue = value;
        // The bits of the target the ramp reached, not of the live one, which another thread may
        // have changed since; such a change must miss the key.
        const auto targetBits = std::bit_cast<juce::uint32> (baseTarget);
        steadyEngine = tree != nullptr && parameterId.isNotEmpty() ? lookupModulationEngine (tree) : nullptr;
        steadyOffset = steadyEngine != nullptr && cachedSlot != nullptr
                           ? cachedSlot->offset.load (std::memory_order_relaxed)
                           : 0.0f;
        // With a bindings count of 8 and a target of 1.0 (bits 0x3F800000) the key is
        // 0x000000083F800000. A non-zero offset makes the high half 9, which sends getNextValue to
        // its second test of clock and offset.
        steadyKey = (juce::uint64)bindings << 32 | targetBits;
        if (!(steadyOffset == 0.0f))
        {
            steadyClock = steadyEngine->clock;
            steadyKey += stateMark;
        }
    }
    return value;
}

float SmoothedParameterValue::skip (int numSamples) noexcept
{
    advance (numSamples > 0 ? numSamples : 0);
    return limit (baseCurrent + offsetCurrent);
}

qs::modulation::ModulationEngine::ParameterState*
SmoothedParameterValue::findRuntime (qs::modulation::ModulationEngine& engine) noexcept
{
    if (cachedSlot != nullptr)
        return cachedSlot;

    const int count = engine.getNumListedParameters();
    // A parameter that was not found is searched for again only when the list's length changes,
    // which spares the per-sample path a scan.
    if (count == cachedSlotCount)
        return nullptr;
    cachedSlotCount = count;

    for (int i = 0; i < count; ++i)
    {
        auto* state = engine.getListedParameter (i);
        if (state == nullptr)
            continue;
        // Equal text pointers settle the match without comparing characters; the full comparison
        // covers equal ids held in separate strings.
        if (state->id.getCharPointer() == parameterId.getCharPointer() || state->id == parameterId)
        {
            cachedSlot = state;
            break;
        }
    }
    return cachedSlot;
}

float SmoothedParameterValue::applyModulation (float value) noexcept
{
    if (parameterId.isEmpty() || tree == nullptr)
        return limit (value);

    auto* engine = lookupModulationEngine (tree);
    if (engine == nullptr)
        return limit (value);

    auto* runtime = findRuntime (*engine);
    if (runtime == nullptr)
        return limit (value);

    const auto mapping = engine->readModulation (runtime);
    // Returning the plain limited value makes the callers' difference exactly 0, which isMoving
    // and the steady key test for.
    if (mapping.offset == 0.0f)
        return limit (value);

    return limit (qs::modulation::applySemitoneMapping (value, mapping));
}
} // namespace qs::core
