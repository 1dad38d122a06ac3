/*
 * Answers the three geometric questions of a reorder drag: whether a press lies on an item's
 * handle, which position a point stands for, and where the marker goes. The functions keep no
 * state and work from the component tree and rectangles they are given, so a point and the bounds
 * passed with it must share one coordinate system.
 */
#include "gui/panels/framework/ReorderGeometry.h"

namespace qs::gui
{
namespace
{
// The rightmost right edge of the clickable children inside the strip, in the item's coordinates.
void findRightmostStripChild (const juce::Component& parent, juce::Point<int> offset, int handleHeight,
                              std::optional<int>& rightEdge)
{
    for (auto* child : parent.getChildren())
    {
        if (!child->isVisible())
            continue;
        const auto bounds = child->getBounds() + offset;
        if (bounds.getY() >= handleHeight)
            continue;
        bool selfClicks = false, childClicks = false;
        child->getInterceptsMouseClicks (selfClicks, childClicks);
        // A child that takes clicks but reaches below the strip does not count itself; its
        // children are still searched if they take clicks, since one of them may fit inside.
        if (selfClicks && bounds.getBottom() <= handleHeight)
        {
            rightEdge = juce::jmax (rightEdge.value_or (bounds.getRight()), bounds.getRight());
            continue;
        }
        if (childClicks)
            findRightmostStripChild (*child, bounds.getPosition(), handleHeight, rightEdge);
    }
}
} // namespace

bool isInDragHandleArea (const juce::Component& item, juce::Point<int> point, int handleHeight)
{
    std::optional<int> rightEdge;
    findRightmostStripChild (item, {}, handleHeight, rightEdge);
    // With a strip 24 high and a button ending at 40, the handle starts at 48. Without such
    // children the whole strip is handle.
    const int left = rightEdge.has_value() ? *rightEdge + handleHeight / 3 : 0;
    if (left >= item.getWidth())
        return false;
    return point.x >= left && point.x < item.getWidth() && point.y >= 0 && point.y < handleHeight;
}

int dropIndexAt (const std::vector<juce::Rectangle<int>>& itemBounds, juce::Point<int> point, int count)
{
    int result = -1, lastNonEmpty = -1;
    for (int i = 0; i < (int)itemBounds.size(); ++i)
    {
        const auto& r = itemBounds[(size_t)i];
        if (r.isEmpty())
            continue;
        lastNonEmpty = i;
        // Items are tested in order, so a point right of every item in its row falls to the first
        // item of the next row, which lies below it. For items 100 wide at x 0 and 110, a point at
        // 60 passes the first middle (50) and gives 1.
        if (point.y < r.getY() || (point.y < r.getBottom() && point.x < r.getX() + r.getWidth() / 2))
        {
            result = i;
            break;
        }
    }
    if (result < 0)
        result = lastNonEmpty >= 0 ? lastNonEmpty + 1 : (int)itemBounds.size();
    return juce::jlimit (0, juce::jmax (0, count), result);
}

std::optional<juce::Rectangle<int>>
dropIndicatorBounds (juce::Rectangle<int> previous, juce::Rectangle<int> next, const DropIndicatorMetrics& m)
{
    const int inset = m.inset;
    int x = 0, y = 0, width = 0, height = 0;
    const bool sameRow = !previous.isEmpty() && !next.isEmpty() && previous.getY() < next.getBottom() &&
                         next.getY() < previous.getBottom() && next.getX() >= previous.getRight();
    if (sameRow)
    {
        width = juce::jmax (0, next.getX() - previous.getRight() - 2 * inset);
        x = previous.getRight() + inset;
        y = juce::jmin (previous.getY(), next.getY());
        height = juce::jmax (0, juce::jmax (previous.getBottom(), next.getBottom()) - y);
        // A gap too narrow for the insets and the minimum gets the minimum width, centred: between
        // 100 and 110 with inset 4, width 2 at 104 becomes width 6 at 102.
        if (width < m.minimumLength)
        {
            x -= (m.minimumLength - width) / 2;
            width = m.minimumLength;
        }
    }
    else
    {
        width = juce::jmax (m.minimumLength, m.defaultLength - 2 * inset);
        if (!next.isEmpty())
        {
            x = next.getX() - inset - width;
            y = next.getY();
            height = next.getHeight();
        }
        else if (!previous.isEmpty())
        {
            x = previous.getRight() + inset;
            y = previous.getY();
            height = previous.getHeight();
        }
        else
            return std::nullopt;
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return juce::Rectangle<int> (x, y, width, height);
}
} // namespace qs::gui
