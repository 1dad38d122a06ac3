#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qs::gui
{
// The cursors that reordering set on components, so that each can be put back as it was. Only a
// cursor still showing what this list set is restored: one changed by someone else meanwhile stays.
class CursorOverrideList
{
public:
    CursorOverrideList();
    ~CursorOverrideList();

    // Picks the cursor for a position in an item: the pointing hand inside the hot area, the
    // dragging hand on the drag handle (when dragging is allowed), else the normal one, and shows it
    // on the target. Nothing while locked.
    void update (const juce::Component& item, juce::Point<int> positionInItem, int handleHeight,
                 juce::Rectangle<int> hotArea, bool dragAllowed, juce::Component* target);
    // Remembers the component's cursor, then shows the standard cursor of the kind.
    void override (juce::Component* component, juce::MouseCursor::StandardCursorType kind);
    // Puts back every remembered cursor that still shows, empties the list and unlocks it.
    void restoreAll();

    // While a drag runs, moves do not change cursors.
    void lock() noexcept { locked = true; }
    bool isLocked() const noexcept { return locked; }
    int size() const noexcept { return (int)entries.size(); }

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::MouseCursor previous;
        juce::MouseCursor::StandardCursorType kind;
    };
    std::vector<Entry> entries;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (CursorOverrideList)
};
} // namespace qs::gui
