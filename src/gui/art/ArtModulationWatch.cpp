/*
 * Keeps a cached entry for each watched parameter that has active modulation, and uses it to move
 * normalised values by the engine's current offset. Setting the watched list rebuilds both maps; a
 * change of setup refreshes one entry. Adding the offsets then only walks the cached entries and
 * loads their atomics, without asking the manager again.
 */
#include "gui/art/ArtModulationWatch.h"

#include "modulation/ModulationMapping.h"

#include <cmath>

namespace qs::gui
{
ParameterArtComponent::ModulationWatch::ModulationWatch (qs::modulation::qsModulationManager& managerToWatch)
    : manager (managerToWatch)
{
    manager.addListener (this);
}

ParameterArtComponent::ModulationWatch::~ModulationWatch()
{
    // The manager is held by reference, so it must still exist here.
    manager.removeListener (this);
}

void ParameterArtComponent::ModulationWatch::setWatchedParameters (const juce::StringArray& ids)
{
    watched.clear();
    modulated.clear();
    // A duplicate identifier keeps its first index, because emplace does not overwrite.
    for (int i = 0; i < ids.size(); ++i)
        watched.emplace (ids[i], (size_t)i);
    for (const auto& [id, index] : watched)
        refresh (id, index);
}

void ParameterArtComponent::ModulationWatch::modulationSettingsChanged (const juce::String& id)
{
    if (const auto found = watched.find (id); found != watched.end())
        refresh (id, found->second);
}

void ParameterArtComponent::ModulationWatch::refresh (const juce::String& id, size_t index)
{
    // Erasing first drops a parameter whose modulation ended and lets the emplace below replace a
    // stale entry.
    modulated.erase (id);
    auto* tree = manager.getParameterTree();
    if (tree == nullptr || !manager.isModulationActive (id))
        return;
    const auto* state = manager.getEngine().findListedParameter (id);
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (tree->getParameter (id));
    if (state == nullptr || parameter == nullptr)
        return;
    // Everything but the offset is message-side: the range and units are set when the manager
    // binds the parameter, the mapping comes from the setup.
    const auto settings = manager.getSettings (id);
    Entry entry;
    entry.index = index;
    entry.parameter = parameter;
    entry.state = state;
    entry.mapping.mappingMode = settings.mappingMode;
    entry.mapping.semitone = settings.readsInSemitones();
    entry.mapping.rangeStart = state->range.start;
    entry.mapping.rangeEnd = state->range.end;
    entry.mapping.semitoneUnits = state->semitoneUnits;
    modulated.emplace (id, entry);
}

void ParameterArtComponent::ModulationWatch::addOffsets (std::vector<float>& values) const
{
    for (const auto& [id, entry] : modulated)
    {
        if (entry.index >= values.size())
            continue;
        auto mapping = entry.mapping;
        mapping.offset = entry.state->offset.load (std::memory_order_relaxed);
        // With no offset the value stays bit for bit the same, spared the round trip through the
        // range.
        if (!std::isfinite (mapping.offset) || mapping.offset == 0.0f)
            continue;
        auto& value = values[entry.index];
        // The mapping works in the parameter's own units, so the value goes out of 0..1 and back.
        const auto& range = entry.parameter->getNormalisableRange();
        const float moved = range.convertTo0to1 (
            qs::modulation::applySemitoneMapping (range.convertFrom0to1 (value), mapping));
        if (std::isfinite (moved))
            value = juce::jlimit (0.0f, 1.0f, moved);
    }
}
} // namespace qs::gui
