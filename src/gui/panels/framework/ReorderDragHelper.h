#pragma once

#include "gui/panels/framework/CursorOverrideList.h"
#include "gui/panels/framework/ReorderDropIndicator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::gui
{
// Drag-and-drop reordering of the items (panels) of an owner component: a press on an item's drag
// handle and a drag of 5 pixels start a drag whose description is the item's position; moves over
// the owner show the drop marker, a drop asks onMove (from, to). The owner forwards its mouse and
// drag-and-drop events here and adds the drop indicator as its child. Message thread only.
class ReorderDragHelper
{
public:
    struct Callbacks
    {
        std::function<bool()> isEnabled;
        std::function<int()> count;
        std::function<juce::Component*(int)> itemAt;
        std::function<int (juce::Component&)> handleHeight;
        std::function<std::vector<juce::Rectangle<int>>()> itemBounds;
        std::function<void (int, int)> onMove;
        std::function<void()> onContextClick;
        juce::Component* cursorTarget = nullptr;
        std::function<juce::Rectangle<int> (juce::Component&)> hotArea;
    };

    struct Options
    {
        bool rightClickAnywhere = false;
        bool ownerClicksOnlyWhileDragging = false;
        bool autoScroll = true;
        bool dropAtShownIndex = false;
        bool repositionEveryMove = false;
    };

    ReorderDragHelper (juce::Component& owner, juce::DragAndDropContainer& container,
                       qsCustomLookAndFeel& lookAndFeel);
    ~ReorderDragHelper();

    void configure (Callbacks callbacks, Options options);
    void setContextClickComponent (juce::Component* component) { contextClickComponent = component; }

    void mouseMove (const juce::MouseEvent&);
    void mouseExit (const juce::MouseEvent&);
    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) const;
    void itemDragEnter (const juce::DragAndDropTarget::SourceDetails& details) { itemDragMove (details); }
    void itemDragMove (const juce::DragAndDropTarget::SourceDetails&);
    void itemDragExit (const juce::DragAndDropTarget::SourceDetails&);
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&);
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&);
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&);

    ReorderDropIndicator& getDropIndicator() noexcept { return indicator; }
    CursorOverrideList& getCursorList() noexcept { return cursors; }
    int getDragCandidate() const noexcept { return dragCandidate; }
    int getLastDropIndex() const noexcept { return lastDropIndex; }

    // Pixels the pointer must travel after the press before a drag starts.
    static constexpr int dragThreshold = 5;

private:
    bool enabled() const;
    int itemCount() const;
    // The position of the item that is the event's component or holds it; -1 when none.
    int itemIndexForEvent (const juce::MouseEvent&) const;
    int dropIndexFor (juce::Point<int> point) const;
    void hideIndicator();

    juce::Component& owner;
    juce::DragAndDropContainer& container;
    qsCustomLookAndFeel& laf;
    Callbacks callbacks;
    Options options;
    juce::Component* contextClickComponent = nullptr;
    ReorderDropIndicator indicator;
    CursorOverrideList cursors;
    int dragCandidate = -1;
    int lastDropIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (ReorderDragHelper)
};
} // namespace qs::gui
