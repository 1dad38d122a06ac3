#pragma once

#include "modulation/ModulatableControlRegistry.h"
#include "modulation/ModulationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace qs::modulation
{
// Per-parameter modulation set-ups of one processor and their audio-side engine.
class qsModulationManager : public ModulatableControlRegistry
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

    // Registries of the controls that show modulation; a control is kept once while it lives.
    void registerSlider (juce::Component* slider) override { addOnce (sliders, slider); }
    void registerRotaryTwoValueSlider (juce::Component* slider) override { addOnce (rotarySliders, slider); }
    void registerHorizontalTwoValueSlider (juce::Component* slider) override
    {
        addOnce (horizontalSliders, slider);
    }
    int getNumRegisteredSliders() const { return (int)sliders.size(); }

    ModulationEngine& getEngine() { return engine; }
    juce::AudioProcessorValueTreeState* getParameterTree() const { return tree; }
    bool isAttached() const { return attached; }

private:
    using Registry = std::vector<juce::WeakReference<juce::Component>>;

    static void addOnce (Registry& registry, juce::Component* control)
    {
        if (control == nullptr)
            return;
        for (const auto& ref : registry)
            if (ref.get() == control)
                return;
        registry.emplace_back (control);
    }

    juce::AudioProcessor& owner;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    bool attached = false;
    std::vector<EffectSwitch> effectSwitches;
    ModulationEngine engine;
    Registry sliders, rotarySliders, horizontalSliders;

    JUCE_DECLARE_NON_COPYABLE (qsModulationManager)
};
} // namespace qs::modulation
