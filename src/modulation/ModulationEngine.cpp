#include "modulation/ModulationEngine.h"

#include <cmath>

namespace qs::modulation
{
void ModulationEngine::registerParameter (const juce::String& id,
                                          juce::NormalisableRange<float> range,
                                          bool semitoneUnits,
                                          const std::atomic<float>* rateScale,
                                          const std::atomic<float>* depthScale)
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    auto& slot = parameterTable[id];
    if (slot == nullptr)
    {
        slot = std::make_unique<ParameterState>();
        slot->id = id;
        const int count = listedCount.load (std::memory_order_relaxed);
        if (count < maxListedParameters)
        {
            processingList[(size_t) count].store (slot.get(), std::memory_order_relaxed);
            listedCount.store (count + 1, std::memory_order_release);
        }
    }
    slot->range = range;
    slot->semitoneUnits = semitoneUnits;
    slot->rateScale = rateScale;
    slot->depthScale = depthScale;
}

bool ModulationEngine::hasParameterState (const juce::String& id) const
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    return parameterTable.find (id) != parameterTable.end();
}

ModulationEngine::ParameterState* ModulationEngine::getListedParameter (int index) const noexcept
{
    if (index < 0 || index >= getNumListedParameters())
        return nullptr;
    return processingList[(size_t) index].load (std::memory_order_acquire);
}

ModulationMapping ModulationEngine::readModulation (const ParameterState* state) const noexcept
{
    ModulationMapping mapping;
    if (state == nullptr)
        return mapping;
    mapping.offset = state->offset.load (std::memory_order_relaxed);
    mapping.mappingMode = state->mappingMode;
    mapping.rangeStart = state->range.start;
    mapping.rangeEnd = state->range.end;
    mapping.semitone = state->semitone;
    mapping.semitoneUnits = state->semitoneUnits;
    return mapping;
}

void ModulationEngine::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = newBlockSize;
}

void ModulationEngine::reset()
{
    for (int i = 0; i < getNumListedParameters(); ++i)
        if (auto* state = getListedParameter (i))
        {
            state->offset.store (0.0f, std::memory_order_relaxed);
            state->displayValue.store (0.0f, std::memory_order_relaxed);
        }
    heldNoteCount.store (0);
    inputRing.fill (0.0f);
    playerRing.fill (0.0f);
}

void ModulationEngine::process() noexcept
{
    // One tick of every active modulation; none runs until sources are set up.
    ++clock;
    ++samplesSincePosition;
}

void ModulationEngine::noteOn (int, float velocity) noexcept
{
    heldNoteCount.fetch_add (1);
    noteTime = clock;
    noteTriggered.store (true);
    keyValue = 60.0f / 127.0f;
    noteVelocity = juce::jlimit (0.0f, 1.0f, velocity);

    noteRandomState = (noteRandomState * 0x5DEECE66Dull + 11u) & ((1ull << 48) - 1u);
    const auto u = (double) (noteRandomState >> 16) / 4294967296.0;
    noteRandom = (float) (2.0 * std::min (u, 0.99999988) - 1.0);
}

void ModulationEngine::noteOff() noexcept
{
    auto count = heldNoteCount.load();
    while (count > 0 && ! heldNoteCount.compare_exchange_weak (count, count - 1))
    {
    }
}

void ModulationEngine::allNotesOff() noexcept { heldNoteCount.store (0); }

void ModulationEngine::setTransport (double ppq, bool playing, int numerator, int denominator, double barStartPpq,
                                     juce::int64 barCount) noexcept
{
    transportPpq = ppq;
    transportPlaying = playing;
    const auto valid = numerator > 0 && denominator > 0;
    transportNumerator = valid ? numerator : 4;
    transportDenominator = valid ? denominator : 4;
    transportBarStartPpq = barStartPpq;
    transportBarCount = std::isfinite (barStartPpq) ? barCount : -1;
    samplesSincePosition = 0;
}

void ModulationEngine::setPosition (double ppq, bool playing) noexcept
{
    transportPpq = ppq;
    transportPlaying = playing;
    samplesSincePosition = 0;
}

void ModulationEngine::writePlayerRing (const float* samples, int numSamples) noexcept
{
    for (int j = 0; j < numSamples; ++j)
        playerRing[(size_t) ((ringIndex + j) & (ringSize - 1))] = samples[j];
    ringIndex = (ringIndex + numSamples) & (ringSize - 1);
    lastWrittenCount = numSamples;
}
} // namespace qs::modulation
