#pragma once

#include "modulation/qsModulationManager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace qs::gui
{
// Stores one setup for many parameters; undo gives each its setup from when the action was made.
class BroadcastModSettingsAction : public juce::UndoableAction
{
public:
    BroadcastModSettingsAction (qs::modulation::qsModulationManager* manager,
                                const juce::StringArray& targets,
                                const qs::modulation::ModulationSettings& source);
    bool perform() override;
    bool undo() override;
    // The old setups count too, so the undo manager's limit sees them.
    int getSizeInUnits() override
    {
        return (int)(sizeof (*this) + oldSettings.size() * sizeof (qs::modulation::ModulationSettings));
    }

private:
    qs::modulation::qsModulationManager* manager;
    juce::StringArray targetIds;
    qs::modulation::ModulationSettings source;
    std::vector<qs::modulation::ModulationSettings> oldSettings;
};
} // namespace qs::gui
