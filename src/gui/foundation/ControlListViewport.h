#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_set>

namespace qs::gui
{
// A scrolled list of controls. The wheel anywhere over the list scrolls it and never changes the
// control that passes under the pointer: the sliders and boxes in it, at any depth and also those
// added later, hand the wheel on to the list. Controls outside such a list keep their wheel.
class ControlListViewport : public juce::Viewport
{
public:
    ControlListViewport();
    ~ControlListViewport() override;

    void viewedComponentChanged (juce::Component* newComponent) override;

private:
    // Watches every component of the viewed tree for children added to it.
    struct Follower : juce::ComponentListener
    {
        explicit Follower (ControlListViewport& list) : owner (list) {}
        void follow (juce::Component& component);
        void forgetAll();
        void componentChildrenChanged (juce::Component& component) override;
        void componentBeingDeleted (juce::Component& component) override;

        ControlListViewport& owner;
        // The components listened to; a deleted one leaves the set.
        std::unordered_set<juce::Component*> followed;
    };

    Follower follower{*this};
};

// True when the component sits in a ControlListViewport: a control that handles the wheel itself
// then passes the wheel on to its parent instead.
bool wheelScrollsEnclosingList (const juce::Component& component);
} // namespace qs::gui
