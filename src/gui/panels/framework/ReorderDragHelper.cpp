/*
 * Turns mouse events and drag-and-drop callbacks into a single onMove call with an old and a new
 * index. mouseDown remembers the item pressed on its handle, and mouseDrag starts a drag that
 * carries this index once the pointer has travelled far enough. While the drag is over the owner,
 * itemDragMove shows a marker in the gap where the item would land, and itemDropped turns that gap
 * into a final index. A drop index therefore names a gap between items, not an item.
 */
#include "gui/panels/framework/ReorderDragHelper.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/ReorderGeometry.h"

namespace qs::gui
{
ReorderDragHelper::ReorderDragHelper (juce::Component& ownerToUse, juce::DragAndDropContainer& containerToUse,
                                      qsCustomLookAndFeel& lookAndFeel)
    : owner (ownerToUse), container (containerToUse), laf (lookAndFeel)
{
    indicator.setVisible (false);
}

ReorderDragHelper::~ReorderDragHelper()
{
    cursors.restoreAll();
}

void ReorderDragHelper::configure (Callbacks newCallbacks, Options newOptions)
{
    callbacks = std::move (newCallbacks);
    options = newOptions;
    // The owner itself lets clicks through while its children still receive them;
    // dragOperationStarted reverses this for the length of a drag.
    if (options.ownerClicksOnlyWhileDragging)
        owner.setInterceptsMouseClicks (false, true);
}

bool ReorderDragHelper::enabled() const
{
    // Without its required callbacks the helper does nothing.
    return callbacks.isEnabled && callbacks.count && callbacks.itemAt && callbacks.handleHeight &&
           callbacks.itemBounds && callbacks.onMove && callbacks.isEnabled();
}

int ReorderDragHelper::itemCount() const
{
    return callbacks.count ? juce::jmax (0, callbacks.count()) : 0;
}

int ReorderDragHelper::itemIndexForEvent (const juce::MouseEvent& e) const
{
    if (!enabled())
        return -1;
    // The event may come from a child inside an item, so parents are matched as well as the item
    // itself.
    for (int i = 0; i < itemCount(); ++i)
        if (auto* item = callbacks.itemAt (i);
            item != nullptr && (item == e.eventComponent || item->isParentOf (e.eventComponent)))
            return i;
    return -1;
}

int ReorderDragHelper::dropIndexFor (juce::Point<int> point) const
{
    return dropIndexAt (callbacks.itemBounds(), point, itemCount());
}

void ReorderDragHelper::hideIndicator()
{
    indicator.setVisible (false);
}

//==============================================================================
void ReorderDragHelper::mouseMove (const juce::MouseEvent& e)
{
    const int index = itemIndexForEvent (e);
    if (index < 0)
    {
        cursors.restoreAll();
        return;
    }
    auto& item = *callbacks.itemAt (index);
    const auto hot = callbacks.hotArea ? callbacks.hotArea (item) : juce::Rectangle<int>();
    // The event position is relative to eventComponent, so it is converted to the item's
    // coordinates before it is compared with the handle.
    cursors.update (item, e.getEventRelativeTo (&item).getPosition(), callbacks.handleHeight (item), hot,
                    true, e.eventComponent);
}

void ReorderDragHelper::mouseExit (const juce::MouseEvent&)
{
    cursors.restoreAll();
}

void ReorderDragHelper::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so that a press that returns early below cannot start a drag with the index
    // of an earlier press.
    dragCandidate = -1;
    if (contextClickComponent != nullptr && e.eventComponent == contextClickComponent)
    {
        if (e.mods.isRightButtonDown() && callbacks.onContextClick)
            callbacks.onContextClick();
        return;
    }
    const int index = itemIndexForEvent (e);
    if (index < 0)
        return;
    auto& item = *callbacks.itemAt (index);
    const auto local = e.getEventRelativeTo (&item).getPosition();
    const int h = callbacks.handleHeight (item);
    if (e.mods.isRightButtonDown())
    {
        // Unless right clicks count anywhere, only those from the item's top down to the handle
        // height open the menu.
        if (callbacks.onContextClick && (options.rightClickAnywhere || local.y <= h))
            callbacks.onContextClick();
        return;
    }
    if (e.mods.isLeftButtonDown() && isInDragHandleArea (item, local, h))
        dragCandidate = index;
}

void ReorderDragHelper::mouseDrag (const juce::MouseEvent& e)
{
    // Drag events keep arriving after the drag has begun, so an active drag must not be started
    // again.
    if (dragCandidate < 0 || container.isDragAndDropActive())
        return;
    if (juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position)) < dragThreshold)
        return;
    cursors.restoreAll();
    // The description is the item's index as an int, the form that isInterestedInDragSource and
    // itemDropped check for.
    container.startDragging (juce::var (dragCandidate), e.eventComponent, juce::ScaledImage(), true);
}

bool ReorderDragHelper::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) const
{
    return enabled() && details.description.isInt();
}

void ReorderDragHelper::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    // The owner has to take mouse hits itself now, or the drop target search would miss it where
    // no child lies under the pointer.
    if (options.ownerClicksOnlyWhileDragging)
        owner.setInterceptsMouseClicks (true, true);
    cursors.restoreAll();
    cursors.override (callbacks.cursorTarget != nullptr ? callbacks.cursorTarget : &owner,
                      juce::MouseCursor::DraggingHandCursor);
    for (int i = 0; i < itemCount(); ++i)
        cursors.override (callbacks.itemAt ? callbacks.itemAt (i) : nullptr,
                          juce::MouseCursor::DraggingHandCursor);
    cursors.lock();
}

void ReorderDragHelper::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (options.ownerClicksOnlyWhileDragging)
        owner.setInterceptsMouseClicks (false, true);
    cursors.restoreAll();
}

void ReorderDragHelper::itemDragMove (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (!enabled())
        return;
    const auto point = details.localPosition;
    if (options.autoScroll)
        if (auto* viewport = owner.findParentComponentOfClass<juce::Viewport>())
        {
            // autoScroll expects a point relative to the viewport. At scale 1.5 the active border
            // is 36 pixels and the top speed 18.
            const auto p = viewport->getLocalPoint (&owner, point);
            const float s = laf.uiScale;
            viewport->autoScroll (p.x, p.y, (int)(24.0f * s), (int)(12.0f * s));
        }

    const int index = dropIndexFor (point);
    // The marker already stands at this gap, so it is left alone unless the options ask for a new
    // position on every move.
    if (index == lastDropIndex && !options.repositionEveryMove)
        return;
    lastDropIndex = index;

    const auto bounds = callbacks.itemBounds();
    // Gives an empty rectangle past either end: gap 0 has no item before it, and the gap after the
    // last item has none behind it.
    auto at = [&bounds] (int i)
    { return i >= 0 && i < (int)bounds.size() ? bounds[(size_t)i] : juce::Rectangle<int>(); };
    const auto marker = dropIndicatorBounds (at (index - 1), at (index), indicator.metrics());
    if (!marker.has_value())
    {
        hideIndicator();
        return;
    }
    indicator.setBounds (*marker);
    indicator.setVisible (true);
    indicator.toFront (false);
}

void ReorderDragHelper::itemDragExit (const juce::DragAndDropTarget::SourceDetails&)
{
    // Forgetting the gap makes the marker appear again when the drag returns to the same place.
    lastDropIndex = -1;
    hideIndicator();
}

void ReorderDragHelper::itemDropped (const juce::DragAndDropTarget::SourceDetails& details)
{
    const int from = details.description.isInt() ? (int)details.description : -1;
    // Has to be read before lastDropIndex is reset below. With dropAtShownIndex and no gap
    // recorded, it is -1 and nothing moves.
    int to =
        options.dropAtShownIndex ? lastDropIndex : (enabled() ? dropIndexFor (details.localPosition) : -1);
    lastDropIndex = -1;
    dragCandidate = -1;
    hideIndicator();
    if (!enabled() || from < 0 || to < 0)
        return;
    // Dragging item 1 into gap 4 gives index 3, because the items after it move down by one;
    // dragging item 3 into gap 1 stays 1. Gaps 1 and 2 both bring item 1 back to index 1, so
    // onMove is not called.
    if (from < to)
        --to; // the dragged item leaves its old place
    // The inner jmax keeps the upper limit at 0 or above when the item count is zero.
    to = juce::jlimit (0, juce::jmax (itemCount() - 1, 0), to);
    if (to != from)
        callbacks.onMove (from, to);
}
} // namespace qs::gui
