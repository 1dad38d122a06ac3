#pragma once

#include "modulation/ModulationSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace qs::modulation
{
class qsModulationManager;

// Undoable modulation edits; each calls the manager, which stores, hands over and notifies. The
// manager pointer is used only by perform and undo, so an action may outlive the manager in the
// history as long as it is not performed again.
class ModulationSettingsAction : public juce::UndoableAction
{
public:
    ModulationSettingsAction (qsModulationManager* manager, juce::String parameterId,
                              const ModulationSettings& before, const ModulationSettings& after);
    ~ModulationSettingsAction() override = default;
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return (int)sizeof (*this); }

private:
    qsModulationManager* manager;
    juce::String id;
    ModulationSettings before, after;
};

// Removes a parameter's setup; undo restores it and its link group as they were when it was made.
class ModulationRemoveAction : public juce::UndoableAction
{
public:
    ModulationRemoveAction (qsModulationManager* manager, juce::String parameterId);
    ~ModulationRemoveAction() override = default;
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return (int)sizeof (*this); }

private:
    qsModulationManager* manager;
    juce::String id;
    ModulationSettings settings;
    juce::String group;
};

// Moves a parameter into a link group (an empty name: out of its group).
class LinkGroupAction : public juce::UndoableAction
{
public:
    LinkGroupAction (qsModulationManager* manager, juce::String parameterId, juce::String newGroup);
    ~LinkGroupAction() override = default;
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return (int)sizeof (*this); }

private:
    qsModulationManager* manager;
    juce::String id;
    juce::String oldGroup, newGroup;
};
} // namespace qs::modulation
