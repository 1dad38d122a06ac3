#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace qs::modulation
{
class ModulationEngine;
}

namespace qs::core
{
// Process-wide table through which the parameter readers of a processor find that processor's
// modulation engine. Entries change only while the owning processor's audio is stopped.
struct ModulationEngineEntry
{
    std::atomic<const juce::AudioProcessorValueTreeState*> tree{nullptr};
    std::atomic<qs::modulation::ModulationEngine*> engine{nullptr};
};

inline constexpr int modulationEngineTableSize = 32;

extern std::array<ModulationEngineEntry, modulationEngineTableSize> modulationEngineTable;

// One past the highest entry ever claimed; lookups skip the entries never used.
extern std::atomic<int> modulationEngineEntriesInUse;

// Counts changes of what readers find through the table: entries, and the parameters and
// settings an engine holds, in steps of four (it stays a multiple of four, so that readers can
// mark their own states beside it). A steady reader answers from its last value while this stays.
extern std::atomic<juce::uint32> modulationBindingsVersion;

inline void noteModulationBindingsChanged() noexcept
{
    modulationBindingsVersion.fetch_add (4, std::memory_order_acq_rel);
}

// Stores the engine in the tree's entry, or in the first free entry. False when the table is full.
bool claimModulationEngine (const juce::AudioProcessorValueTreeState* tree,
                            qs::modulation::ModulationEngine* engine) noexcept;

// Frees the tree's entry, if it has one.
void releaseModulationEngine (const juce::AudioProcessorValueTreeState* tree) noexcept;

// The engine registered for the tree, or null. Lock-free; used on the audio thread.
inline qs::modulation::ModulationEngine*
lookupModulationEngine (const juce::AudioProcessorValueTreeState* tree) noexcept
{
    if (tree == nullptr)
        return nullptr;
    const int used = modulationEngineEntriesInUse.load (std::memory_order_acquire);
    for (int i = 0; i < used; ++i)
    {
        const auto& entry = modulationEngineTable[(size_t)i];
        if (entry.tree.load (std::memory_order_acquire) == tree)
            return entry.engine.load (std::memory_order_acquire);
    }
    return nullptr;
}
} // namespace qs::core
