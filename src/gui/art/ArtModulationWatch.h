#pragma once

#include "gui/art/ParameterArtComponent.h"
#include "modulation/qsModulationManager.h"

#include <map>
#include <vector>

namespace qs::gui
{
// Lets the art follow modulation. It listens to the manager's setups and, for every watched
// parameter with an active one, turns the engine's current offset (an atomic the audio thread
// writes) into an offset of the parameter's normalised value. Message thread.
class ParameterArtComponent::ModulationWatch : private qs::modulation::qsModulationManager::Listener
{
public:
    explicit ModulationWatch (qs::modulation::qsModulationManager& managerToWatch);
    ~ModulationWatch() override;

    // In the order of the page's parameter list; identifiers the tree does not hold are skipped.
    void setWatchedParameters (const juce::StringArray& ids);
    // Adds to values[i] the normalised offset of watched parameter i (the result stays in 0..1).
    void addOffsets (std::vector<float>& values) const;
    int getNumModulated() const noexcept { return (int)modulated.size(); }

private:
    struct Entry
    {
        size_t index = 0;
        juce::RangedAudioParameter* parameter = nullptr;
        const qs::modulation::ModulationEngine::ParameterState* state = nullptr;
        qs::modulation::ModulationMapping mapping;
    };

    void modulationSettingsChanged (const juce::String& id) override;
    void refresh (const juce::String& id, size_t index);

    qs::modulation::qsModulationManager& manager;
    std::map<juce::String, size_t> watched;
    std::map<juce::String, Entry> modulated;
};
} // namespace qs::gui
