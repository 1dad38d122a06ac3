/*
 * Each action holds both states it switches between and replays them through the manager, so
 * perform and undo can alternate. The remove and link group actions read the current state from
 * the manager in their constructors, so they must be made before the edit they describe.
 */
#include "modulation/ModulationUndoActions.h"

#include "modulation/qsModulationManager.h"

namespace qs::modulation
{
namespace
{
void joinOrLeave (qsModulationManager& manager, const juce::String& id, const juce::String& group)
{
    // No group is stored as an empty name, so undoing a first join takes the parameter out again.
    if (group.isNotEmpty())
        manager.setLinkGroup (id, group);
    else
        manager.removeFromLinkGroup (id);
}
} // namespace

ModulationSettingsAction::ModulationSettingsAction (qsModulationManager* m, juce::String parameterId,
                                                    const ModulationSettings& settingsBefore,
                                                    const ModulationSettings& settingsAfter)
    : manager (m), id (std::move (parameterId)), before (settingsBefore), after (settingsAfter)
{
}

bool ModulationSettingsAction::perform()
{
    manager->setSettings (id, after);
    return true;
}

bool ModulationSettingsAction::undo()
{
    manager->setSettings (id, before);
    return true;
}

// The initialisers read the member id, so it must stay declared before settings and group.
ModulationRemoveAction::ModulationRemoveAction (qsModulationManager* m, juce::String parameterId)
    : manager (m), id (std::move (parameterId)), settings (m->getSettings (id)), group (m->getLinkGroup (id))
{
}

bool ModulationRemoveAction::perform()
{
    manager->removeSettings (id);
    return true;
}

bool ModulationRemoveAction::undo()
{
    // Settings first: once back in the group, setSettings would pass them on to the other members.
    manager->setSettings (id, settings);
    if (group.isNotEmpty())
        manager->setLinkGroup (id, group);
    return true;
}

LinkGroupAction::LinkGroupAction (qsModulationManager* m, juce::String parameterId, juce::String group)
    : manager (m), id (std::move (parameterId)), oldGroup (m->getLinkGroup (id)), newGroup (std::move (group))
{
}

bool LinkGroupAction::perform()
{
    joinOrLeave (*manager, id, newGroup);
    return true;
}

bool LinkGroupAction::undo()
{
    joinOrLeave (*manager, id, oldGroup);
    return true;
}
} // namespace qs::modulation
