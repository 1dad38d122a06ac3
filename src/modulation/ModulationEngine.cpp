#include "modulation/ModulationEngine.h"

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
} // namespace qs::modulation
