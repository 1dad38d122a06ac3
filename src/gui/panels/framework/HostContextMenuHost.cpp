/*
 * Walks a component tree and stores the host's context-menu callback in each control it
 * recognises. Components that implement HostContextMenuHost receive it through their own method as
 * well.
 */
#include "gui/panels/framework/HostContextMenuHost.h"

#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"

namespace qs::gui
{
namespace
{
// The control's own callback slot; false for a component that is none of the randomizable kinds.
bool giveToControl (juce::Component& child, const HostContextMenuCallback& callback)
{
    // The kinds share no common setter here, so each is tried by type and the first match takes
    // the callback.
    if (auto* dial = dynamic_cast<TwoValueRotarySlider*> (&child))
        dial->hostContextMenuCallback = callback;
    else if (auto* slider = dynamic_cast<qsRandomizableSlider*> (&child))
        slider->setHostContextMenuCallback (callback);
    else if (auto* box = dynamic_cast<qsRandomizableComboBox*> (&child))
        box->hostContextMenuCallback = callback;
    else if (auto* button = dynamic_cast<qsRandomizableButton*> (&child))
        button->setHostContextMenuCallback (callback);
    else
        return false;
    return true;
}
} // namespace

void propagateHostContextMenu (juce::Component* parent, const HostContextMenuCallback& callback)
{
    if (parent == nullptr || !callback)
        return;
    for (auto* child : parent->getChildren())
    {
        if (auto* host = dynamic_cast<HostContextMenuHost*> (child))
            host->setHostContextMenuCallback (callback);
        giveToControl (*child, callback);
        // Descends below hosts and controls too, so a control inside a host may receive the
        // callback twice; the second copy replaces the first with the same one.
        propagateHostContextMenu (child, callback);
    }
}
} // namespace qs::gui
