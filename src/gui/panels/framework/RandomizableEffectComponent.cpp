/*
 * Stores the services a panel is given and keeps the list of its inactive controls.
 * setControlActive edits that list and repaints, and paintDimmedControls then draws a veil over
 * each visible entry. The list holds plain pointers, so a control has to stay alive for as long as
 * it is listed.
 */
#include "gui/panels/framework/RandomizableEffectComponent.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

#include <algorithm>

namespace qs::gui
{
RandomizableEffectComponent::RandomizableEffectComponent() = default;

RandomizableEffectComponent::~RandomizableEffectComponent() = default;

void RandomizableEffectComponent::attach (qsRandomizationManager* manager,
                                          qsRandomizationController* controller)
{
    randomizationManager = manager;
    randomizationController = controller;
}

void RandomizableEffectComponent::setModulationManager (qs::modulation::qsModulationManager* manager)
{
    modulationManager = manager;
}

void RandomizableEffectComponent::setHostContextMenuCallback (HostContextMenuCallback callback)
{
    hostContextMenuCallback = std::move (callback);
    propagateHostContextMenu (this, hostContextMenuCallback);
}

juce::StringArray RandomizableEffectComponent::withOwnGroup (juce::StringArray groups) const
{
    if (groupName.isNotEmpty() && !groups.contains (groupName))
        groups.add (groupName);
    return groups;
}

void RandomizableEffectComponent::setControlActive (juce::Component& control, bool active)
{
    const auto found = std::find (dimmedControls.begin(), dimmedControls.end(), &control);
    const bool listed = found != dimmedControls.end();
    // Listed means inactive, so this returns when the control is already in the wanted state. Past
    // it, an active control is certain to be in the list, which makes found valid to erase.
    if (active == !listed)
        return;
    if (active)
        dimmedControls.erase (found);
    else
        dimmedControls.push_back (&control);
    // getBounds is relative to the control's parent, which may be nested deeper than this panel,
    // so the area is converted first.
    repaint (getLocalArea (control.getParentComponent(), control.getBounds()));
}

void RandomizableEffectComponent::paintDimmedControls (juce::Graphics& g,
                                                       const qsCustomLookAndFeel& laf) const
{
    for (auto* control : dimmedControls)
    {
        if (!control->isVisible())
            continue;
        // The theme's pattern when it dithers, else its group colour at the overlay alpha.
        laf.fillDisabledPattern (
            g, getLocalArea (control->getParentComponent(), control->getBounds()).toFloat());
    }
}
} // namespace qs::gui
