/*
 * Shows a hand cursor on a target component while the mouse is over an item's hot area or drag
 * handle, and puts the earlier cursor back afterwards. Each override stores the previous cursor
 * beside the kind it set, and restoring compares the two. Locking makes hover updates do nothing
 * until restoreAll unlocks the list.
 */
#include "gui/panels/framework/CursorOverrideList.h"

#include "gui/panels/framework/ReorderGeometry.h"

namespace qs::gui
{
CursorOverrideList::CursorOverrideList() = default;

CursorOverrideList::~CursorOverrideList() = default;

void CursorOverrideList::update (const juce::Component& item, juce::Point<int> positionInItem,
                                 int handleHeight, juce::Rectangle<int> hotArea, bool dragAllowed,
                                 juce::Component* target)
{
    if (locked || target == nullptr)
        return;
    auto kind = juce::MouseCursor::NormalCursor;
    if (hotArea.contains (positionInItem))
        kind = juce::MouseCursor::PointingHandCursor;
    else if (dragAllowed && isInDragHandleArea (item, positionInItem, handleHeight))
        kind = juce::MouseCursor::DraggingHandCursor;

    const bool onlyTarget = entries.size() == 1 && entries.front().component.getComponent() == target;
    if (kind == juce::MouseCursor::NormalCursor)
    {
        if (onlyTarget)
            restoreAll();
        return;
    }
    if (onlyTarget && entries.front().kind == kind)
    {
        // Someone else may have set a cursor meanwhile.
        if (target->getMouseCursor() != juce::MouseCursor (kind))
            target->setMouseCursor (kind);
        return;
    }
    // Restoring first matters when the same target goes from one hand to the other: otherwise the
    // first hand would be remembered as the cursor to return to.
    restoreAll();
    override (target, kind);
}

void CursorOverrideList::override (juce::Component* component, juce::MouseCursor::StandardCursorType kind)
{
    if (component == nullptr)
        return;
    // The current cursor has to be read before the next line replaces it.
    entries.push_back ({component, component->getMouseCursor(), kind});
    component->setMouseCursor (kind);
}

void CursorOverrideList::restoreAll()
{
    // A component deleted meanwhile leaves a null pointer here and is skipped.
    for (auto& entry : entries)
        if (auto* c = entry.component.getComponent();
            c != nullptr && c->getMouseCursor() == juce::MouseCursor (entry.kind))
            c->setMouseCursor (entry.previous);
    entries.clear();
    locked = false;
}
} // namespace qs::gui
