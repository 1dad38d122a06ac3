/*
 * Maps a parameter tree's address to its modulation engine in a fixed table of atomic entries,
 * without locks or allocation. An entry with a null tree is free; claiming swaps the tree in and
 * then publishes the engine, and releasing clears both in the reverse order. Lookups scan up to a
 * high-water mark that only grows, so released entries below it are still visited.
 */
#include "processor/ModulationEngineTable.h"

namespace qs::core
{
std::array<ModulationEngineEntry, modulationEngineTableSize> modulationEngineTable {};

namespace
{
// One past the highest entry ever claimed, so that a lookup skips the entries never used.
std::atomic<int> entriesInUse { 0 };

void noteEntryInUse (int index) noexcept
{
    int used = entriesInUse.load (std::memory_order_relaxed);
    // A failed exchange reloads used, so the mark cannot go backwards: with index 4 and a mark
    // already raised to 7 by another thread, the loop ends at once.
    while (used < index + 1 && ! entriesInUse.compare_exchange_weak (used, index + 1, std::memory_order_release))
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
        // A tree that already has an entry keeps it and only its engine is replaced.
        if (entry.tree.load (std::memory_order_acquire) == tree)
        {
            entry.engine.store (engine, std::memory_order_release);
            return true;
        }
    }

    for (int i = 0; i < modulationEngineTableSize; ++i)
    {
        auto& entry = modulationEngineTable[(size_t) i];
        // Set anew for each entry, because a failed exchange overwrites it with the tree found
        // there.
        const juce::AudioProcessorValueTreeState* expected = nullptr;
        if (entry.tree.compare_exchange_strong (expected, tree, std::memory_order_acq_rel))
        {
            entry.engine.store (engine, std::memory_order_release);
            noteEntryInUse (i);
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
            // The engine goes first: once the tree is null another claim may take the entry, and a
            // later null store would wipe out its engine.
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

    const int used = entriesInUse.load (std::memory_order_acquire);
    for (int i = 0; i < used; ++i)
    {
        const auto& entry = modulationEngineTable[(size_t) i];
        if (entry.tree.load (std::memory_order_acquire) == tree)
            return entry.engine.load (std::memory_order_acquire);
    }
    return nullptr;
}
} // namespace qs::core
