/*
 * Switches off wheel handling in the sliders and boxes of the viewed tree and listens to its
 * components, so that controls added later are treated alike.
 */
#include "gui/foundation/ControlListViewport.h"

namespace qs::gui
{
ControlListViewport::ControlListViewport() = default;

ControlListViewport::~ControlListViewport()
{
    // The viewed component can outlive the follower, which is destroyed before the Viewport base,
    // so it must not keep it as a listener.
    follower.forgetAll();
}

void ControlListViewport::viewedComponentChanged (juce::Component* newComponent)
{
    follower.forgetAll();
    if (newComponent != nullptr)
        follower.follow (*newComponent);
}

void ControlListViewport::Follower::follow (juce::Component& component)
{
    // With the framework's own wheel handling off, a slider or box passes the wheel to its parent,
    // and so up to the list.
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        slider->setScrollWheelEnabled (false);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        box->setScrollWheelEnabled (false);
    // A component already in the set has its listener, so the walk ends here.
    if (!followed.insert (&component).second)
        return;
    component.addComponentListener (this);
    for (auto* child : component.getChildren())
        follow (*child);
}

void ControlListViewport::Follower::forgetAll()
{
    for (auto* component : followed)
        component->removeComponentListener (this);
    followed.clear();
}

void ControlListViewport::Follower::componentChildrenChanged (juce::Component& component)
{
    auto* viewed = owner.getViewedComponent();
    // Ignores changes in a part that has been taken out of the viewed tree but is still listened
    // to.
    if (viewed == nullptr || (&component != viewed && !viewed->isParentOf (&component)))
        return;
    for (auto* child : component.getChildren())
        if (followed.count (child) == 0)
            follow (*child);
}

void ControlListViewport::Follower::componentBeingDeleted (juce::Component& component)
{
    // Otherwise forgetAll would later call a deleted component.
    followed.erase (&component);
}

bool wheelScrollsEnclosingList (const juce::Component& component)
{
    return component.findParentComponentOfClass<ControlListViewport>() != nullptr;
}
} // namespace qs::gui
