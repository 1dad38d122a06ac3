#include "processor/ModulationEngineTable.h"

namespace qs::core
{
std::array<ModulationEngineEntry, modulationEngineTableSize> modulationEngineTable {};

bool claimModulationEngine (const juce::AudioProcessorValueTreeState* tree,
                            qs::modulation::ModulationEngine* engine) noexcept
{
    if (tree == nullptr)
        return false;

    for (auto& entry : modulationEngineTable)
    {
        if (entry.tree.load (std::memory_order_acquire) == tree)
        {
            entry.engine.store (engine, std::memory_order_release);
            return true;
        }
    }

    for (auto& entry : modulationEngineTable)
    {
        const juce::AudioProcessorValueTreeState* expected = nullptr;
        if (entry.tree.compare_exchange_strong (expected, tree, std::memory_order_acq_rel))
        {
            entry.engine.store (engine, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void releaseModulationEngine (const juce::AudioProcessorValueTreeState* tree) noexcept
{
    if (tree == nullptr)
        return;

    for (auto& entry : modulationEngineTable)
    {
        if (entry.tree.load (std::memory_order_acquire) == tree)
        {
            entry.engine.store (nullptr, std::memory_order_release);
            entry.tree.store (nullptr, std::memory_order_release);
            return;
        }
    }
}

qs::modulation::ModulationEngine* lookupModulationEngine (const juce::AudioProcessorValueTreeState* tree) noexcept
{
    if (tree == nullptr)
        return nullptr;

    for (auto& entry : modulationEngineTable)
        if (entry.tree.load (std::memory_order_acquire) == tree)
            return entry.engine.load (std::memory_order_acquire);
    return nullptr;
}
} // namespace qs::core
