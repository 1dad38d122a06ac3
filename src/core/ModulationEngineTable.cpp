/*
 * Registers engines in a fixed table keyed by tree pointer, using atomics instead of a lock.
 * Claiming reuses the tree's own entry or takes a free one, and releasing empties it for the next
 * claim. Both raise the bindings version after a change, so that readers holding an earlier answer
 * look again.
 */
#include "core/ModulationEngineTable.h"

namespace qs::core
{
std::array<ModulationEngineEntry, modulationEngineTableSize> modulationEngineTable{};

std::atomic<int> modulationEngineEntriesInUse{0};

std::atomic<juce::uint32> modulationBindingsVersion{0};

namespace
{
// Only ever raises the bound: claiming index 3 while it is 2 makes it 4. A failed exchange reloads
// used, so a higher bound from another thread ends the loop.
void noteEntryInUse (int index) noexcept
{
    int used = modulationEngineEntriesInUse.load (std::memory_order_relaxed);
    while (used < index + 1 &&
           !modulationEngineEntriesInUse.compare_exchange_weak (used, index + 1, std::memory_order_release))
    {
    }
}
} // namespace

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
            noteModulationBindingsChanged();
            return true;
        }
    }

    // Runs only after the whole table was searched for the tree; otherwise a tree in entry 5 could
    // also take a freed entry 2.
    for (int i = 0; i < modulationEngineTableSize; ++i)
    {
        auto& entry = modulationEngineTable[(size_t)i];
        const juce::AudioProcessorValueTreeState* expected = nullptr;
        if (entry.tree.compare_exchange_strong (expected, tree, std::memory_order_acq_rel))
        {
            entry.engine.store (engine, std::memory_order_release);
            noteEntryInUse (i);
            noteModulationBindingsChanged();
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
            // The engine is cleared while the tree still holds the entry. In the other order, a
            // new claim could slip in between and lose its engine.
            entry.engine.store (nullptr, std::memory_order_release);
            entry.tree.store (nullptr, std::memory_order_release);
            noteModulationBindingsChanged();
            return;
        }
    }
}

} // namespace qs::core
