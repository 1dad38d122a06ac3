#include "gui/panels/framework/TriggerPulse.h"

namespace qs::gui
{
void pulseTriggerParameter (juce::Component& owner, juce::AudioProcessorValueTreeState* const& ownersTree,
                            const juce::String& id)
{
    auto* parameter = ownersTree != nullptr ? ownersTree->getParameter (id) : nullptr;
    if (parameter == nullptr)
        return;
    parameter->setValueNotifyingHost (1.0f);
    // The tree pointer is a member of the owner: valid for as long as the owner is.
    juce::Component::SafePointer<juce::Component> alive (&owner);
    const auto* treeSlot = &ownersTree;
    juce::MessageManager::callAsync (
        [alive, treeSlot, id]
        {
            if (alive == nullptr || *treeSlot == nullptr)
                return;
            if (auto* p = (*treeSlot)->getParameter (id))
                p->setValueNotifyingHost (0.0f);
        });
}
} // namespace qs::gui
