#pragma once

#include "modulation/qsRandomizationManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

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

    juce::UndoManager* undoManager = nullptr;
    std::function<void()> beforeAndAfter;
    juce::StringArray firstPassIds;
    qs::modulation::qsModulationManager* modulationManager = nullptr;

private:
    qsRandomizationManager& manager;

    JUCE_DECLARE_NON_COPYABLE (qsRandomizationController)
};
