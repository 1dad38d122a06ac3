#pragma once

#include "modulation/ModulationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace qs::modulation
{
// Per-parameter modulation set-ups of one processor and their audio-side engine.
class qsModulationManager
{
public:
    using EffectSwitch = std::pair<juce::String, juce::String>;

    explicit qsModulationManager (juce::AudioProcessor& ownerProcessor) : owner (ownerProcessor) {}

    void setParameterTree (juce::AudioProcessorValueTreeState* newTree)
    {
        tree = newTree;
        attached = tree != nullptr;
    }

    // Which switch parameter governs the parameters of each identifier prefix.
    void setEffectSwitches (std::vector<EffectSwitch> switches) { effectSwitches = std::move (switches); }
    const std::vector<EffectSwitch>& getEffectSwitches() const { return effectSwitches; }

    ModulationEngine& getEngine() { return engine; }
    juce::AudioProcessorValueTreeState* getParameterTree() const { return tree; }
    bool isAttached() const { return attached; }

private:
    juce::AudioProcessor& owner;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    bool attached = false;
    std::vector<EffectSwitch> effectSwitches;
    ModulationEngine engine;

    JUCE_DECLARE_NON_COPYABLE (qsModulationManager)
};
} // namespace qs::modulation
