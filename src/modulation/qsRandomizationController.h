#pragma once

#include "modulation/ModulationDisplayTarget.h"
#include "modulation/qsRandomizationManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace qs::modulation
{
class qsModulationManager;
}

// Runs randomise and initialise over the registered controls of one processor.
class qsRandomizationController : public juce::ChangeListener
{
public:
    explicit qsRandomizationController (qsRandomizationManager& managerToUse) : manager (managerToUse)
    {
        manager.addChangeListener (this);
    }

    ~qsRandomizationController() override { manager.removeChangeListener (this); }

    // Refreshes the registered controls from the manager's switches.
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // Controls whose parameters randomisation may change; each is listed once and, when they have
    // parameters and the controller a modulation manager, shown there too.
    void registerSlider (qs::modulation::ModulationDisplayTarget* slider);
    void registerRotaryTwoValueSlider (qs::modulation::ModulationDisplayTarget* slider);
    void registerHorizontalTwoValueSlider (qs::modulation::ModulationDisplayTarget* slider);

    // Stores the manager and shows there every held control that has parameters.
    void setModulationManager (qs::modulation::qsModulationManager* manager);

    // The parameters of the registered controls (and the extra ones) that randomisation may change.
    juce::StringArray collectRandomizableParameterIds() const;

    juce::StringArray extraParameterIds;
    juce::UndoManager* undoManager = nullptr;
    std::function<void()> beforeAndAfter;
    juce::StringArray firstPassIds;
    qs::modulation::qsModulationManager* modulationManager = nullptr;

private:
    using Registry = std::vector<juce::WeakReference<juce::Component>>;
    bool addOnce (Registry& registry, qs::modulation::ModulationDisplayTarget& control);

    qsRandomizationManager& manager;
    Registry sliders, rotarySliders, horizontalSliders;

    JUCE_DECLARE_NON_COPYABLE (qsRandomizationController)
};
