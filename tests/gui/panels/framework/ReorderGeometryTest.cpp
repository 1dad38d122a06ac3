/*
 * Checks the geometry behind reordering without a page or a drag: which part of an item can be
 * grabbed, which index a point means and where the drop marker goes. The functions take
 * rectangles, points and components directly, so the cases are tables of numbers. The cursor list
 * builds on the same handle area: it sets a cursor on a target component, remembers what was there
 * and puts it back later, unless someone else has changed it meanwhile.
 */
#include <gtest/gtest.h>

#include "gui/panels/framework/CursorOverrideList.h"
#include "gui/panels/framework/ReorderGeometry.h"

#include <memory>
#include <optional>

using qs::gui::CursorOverrideList;
using qs::gui::dropIndexAt;
using qs::gui::dropIndicatorBounds;
using qs::gui::isInDragHandleArea;

namespace
{
using Rect = juce::Rectangle<int>;
using Cursor = juce::MouseCursor;

// Six items of 100 x 100 with gaps of 10: one row, or two rows of three.
std::vector<Rect> sixItems (bool twoRows)
{
    std::vector<Rect> items;
    // Indices run along a row and then down: with two rows, item 4 is at column 1 of row 1, so at
    // (110, 110).
    for (int i = 0; i < 6; ++i)
        items.push_back (twoRows ? Rect ((i % 3) * 110, (i / 3) * 110, 100, 100)
                                 : Rect (i * 110, 0, 100, 100));
    return items;
}

// A panel 200 wide whose title strip (30 high) holds an enable switch and a preset strip.
struct Item : juce::Component
{
    Item()
    {
        setSize (200, 100);
        enable.setBounds (4, 4, 22, 22);
        addAndMakeVisible (enable);
    }
    juce::ToggleButton enable;
};
} // namespace

TEST (ReorderGeometry, TheDragHandleIsTheTitleStripRightOfItsButtons)
{
    struct Case
    {
        const char* what;
        // Changes a fresh Item for one case; the components it adds are owned by the vector, not
        // by the Item.
        std::function<void (Item&, std::vector<std::unique_ptr<juce::Component>>&)> arrange;
        int handleLeft; // -1: no handle
    };
    using Owned = std::vector<std::unique_ptr<juce::Component>>;
    // Returns a plain pointer so that a case can nest a further child, while owned keeps the
    // component alive.
    auto add = [] (juce::Component& parent, Owned& owned, Rect bounds, bool self, bool children)
    {
        owned.push_back (std::make_unique<juce::Component>());
        owned.back()->setBounds (bounds);
        owned.back()->setInterceptsMouseClicks (self, children);
        parent.addAndMakeVisible (*owned.back());
        return owned.back().get();
    };
    // The handle starts a third of the strip height, 10, to the right of the furthest button
    // inside the strip. A button ending at 40 + 50 = 90 gives 100; the 60 high one ends at y = 62,
    // below the strip, and leaves the switch's 36 in force.
    const Case cases[] = {
        {"the switch alone: 26 + 30 / 3", [] (Item&, Owned&) {}, 36},
        {"no buttons: the whole strip", [] (Item& i, Owned&) { i.enable.setVisible (false); }, 0},
        {"a button further right",
         [&] (Item& i, Owned& o) {
             add (i, o, {40, 2, 50, 26}, true, true);
         },
         100},
        {"a button reaching below the strip does not count",
         [&] (Item& i, Owned& o) {
             add (i, o, {40, 2, 50, 60}, true, false);
         },
         36},
        {"a child below the strip is skipped",
         [&] (Item& i, Owned& o) {
             add (i, o, {150, 30, 40, 20}, true, true);
         },
         36},
        {"the buttons of a tall child are searched, with its offset",
         [&] (Item& i, Owned& o)
         {
             // The box is 100 high and so no button itself, but its child ends at 50 + 10 + 20 =
             // 80 in the item's coordinates, which gives 90.
             auto* box = add (i, o, {50, 0, 100, 100}, true, true);
             add (*box, o, {10, 5, 20, 20}, true, true);
         },
         90},
        {"so are those of a child that ignores clicks itself",
         [&] (Item& i, Owned& o)
         {
             auto* box = add (i, o, {50, 0, 100, 30}, false, true);
             add (*box, o, {30, 5, 20, 20}, true, true);
         },
         110},
        {"but not of one that keeps clicks from its children",
         [&] (Item& i, Owned& o)
         {
             auto* box = add (i, o, {50, 0, 100, 30}, false, false);
             add (*box, o, {30, 5, 20, 20}, true, true);
         },
         36},
        {"buttons up to the right edge leave no handle",
         [&] (Item& i, Owned& o) {
             // Ends at 195, so the handle would start at 205, beyond the item's width of 200.
             add (i, o, {100, 2, 95, 26}, true, true);
         },
         -1},
    };
    for (const auto& c : cases)
    {
        Item item;
        // Declared after item, so the added children are destroyed first and detach themselves
        // from a parent that still exists.
        Owned owned;
        c.arrange (item, owned);
        if (c.handleLeft < 0)
        {
            for (int x = 0; x < 200; x += 10)
                EXPECT_FALSE (isInDragHandleArea (item, {x, 10}, 30)) << c.what << " at " << x;
            continue;
        }
        // Both ends are pinned: the left edge belongs to the handle and the pixel before it does
        // not; (199, 29) is the last point inside, while x = 200 and y = 30 are out.
        EXPECT_TRUE (isInDragHandleArea (item, {c.handleLeft, 0}, 30)) << c.what;
        EXPECT_TRUE (isInDragHandleArea (item, {199, 29}, 30)) << c.what;
        EXPECT_FALSE (isInDragHandleArea (item, {c.handleLeft - 1, 10}, 30)) << c.what;
        EXPECT_FALSE (isInDragHandleArea (item, {150, 30}, 30)) << c.what << ": below the strip";
        EXPECT_FALSE (isInDragHandleArea (item, {200, 10}, 30)) << c.what << ": right of the item";
    }
}

TEST (ReorderGeometry, DropIndexFollowsRowsAndItemMiddles)
{
    struct Case
    {
        bool twoRows;
        juce::Point<int> point;
        int index;
    };
    // An item's middle already counts as past it: 49 gives 0 and 50 gives 1. Points above or below
    // a single row end up at its start or end here. With two rows, (215, 105) lies between them
    // and gives 3, the start of the second row, though its x alone would mean 2 in the first row
    // or 5 in the second.
    const Case cases[] = {
        {false, {10, 50}, 0},  {false, {49, 50}, 0},  {false, {50, 50}, 1},  {false, {105, 50}, 1},
        {false, {325, 50}, 3}, {false, {700, 50}, 6}, {false, {10, -5}, 0},  {false, {700, 150}, 6},
        {true, {50, 150}, 4},  {true, {700, 50}, 3},  {true, {215, 105}, 3}, {true, {700, 150}, 6},
        {true, {10, 115}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ (dropIndexAt (sixItems (c.twoRows), c.point, 6), c.index)
            << (c.twoRows ? "two rows " : "one row ") << c.point.toString();

    auto withHidden = sixItems (false);
    // An empty rectangle stands for an item that is not shown.
    withHidden[5] = {};
    EXPECT_EQ (dropIndexAt (withHidden, {700, 50}, 6), 5) << "one past the last item that shows";
    EXPECT_EQ (dropIndexAt (std::vector<Rect> (4), {0, 0}, 6), 4) << "all empty: the number of rectangles";
    EXPECT_EQ (dropIndexAt (sixItems (false), {700, 50}, 4), 4) << "limited to the count";
}

TEST (ReorderGeometry, TheDropMarkerSitsInTheGapOrBesideTheEndItem)
{
    struct Case
    {
        const char* what;
        // An empty rectangle means there is no neighbour on that side.
        Rect previous, next;
        std::optional<Rect> marker;
    };
    // The wide gap from 100 to 140 less an inset of 4 on each side gives 104 to 136, so 32. With a
    // single neighbour the length is 20 less both insets, 12. When the next item starts a new row
    // there is no gap to fill, so the marker goes left of that item, from -16 to -4.
    const Case cases[] = {
        {"a narrow gap gets the minimum length, centred",
         {0, 0, 100, 100},
         {110, 0, 100, 100},
         Rect (102, 0, 6, 100)},
        {"a wide gap is filled less the insets",
         {0, 0, 100, 100},
         {140, 0, 100, 100},
         Rect (104, 0, 32, 100)},
        {"items of different heights: the union",
         {0, 0, 100, 80},
         {110, 10, 100, 100},
         Rect (102, 0, 6, 110)},
        {"the end of a row: right of the previous", {0, 0, 100, 100}, {}, Rect (104, 0, 12, 100)},
        {"the start of the page: left of the next", {}, {0, 0, 100, 100}, Rect (-16, 0, 12, 100)},
        {"a new row: left of its first item",
         {550, 0, 100, 100},
         {0, 110, 100, 100},
         Rect (-16, 110, 12, 100)},
        {"nothing on either side", {}, {}, std::nullopt},
        {"an empty neighbour of no height", {0, 0, 100, 0}, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (dropIndicatorBounds (c.previous, c.next, {}), c.marker) << c.what;

    // With nothing to inset and no default length the marker would have no width, so the minimum
    // of 1 applies, right at the item's edge.
    qs::gui::DropIndicatorMetrics tiny{1, 0, 1, 0};
    EXPECT_EQ (dropIndicatorBounds ({0, 0, 100, 100}, {}, tiny), Rect (100, 0, 1, 100))
        << "never below the minimum length";
}

TEST (CursorOverrideList, ShowsTheCursorOfWhereThePointerIsAndPutsBackWhatWasThere)
{
    Item item;
    juce::Component target;
    // A cursor other than the normal one shows that the old cursor is really put back, not just
    // reset.
    target.setMouseCursor (Cursor::CrosshairCursor);
    const Rect hot (100, 0, 40, 30);
    struct Case
    {
        juce::Point<int> position;
        bool dragAllowed;
        Cursor expected;
    };
    // The handle starts at 36 and the hot area at 100. Where they overlap the hot area wins, and
    // it keeps its pointing hand even when dragging is not allowed. Elsewhere the target's own
    // cursor stays.
    const Case cases[] = {
        {{70, 10}, true, Cursor::DraggingHandCursor},   {{110, 10}, true, Cursor::PointingHandCursor},
        {{110, 10}, false, Cursor::PointingHandCursor}, {{70, 10}, false, Cursor::CrosshairCursor},
        {{10, 10}, true, Cursor::CrosshairCursor},      {{70, 50}, true, Cursor::CrosshairCursor},
    };
    for (const auto& c : cases)
    {
        CursorOverrideList list;
        // The position is judged against item, but the cursor is set on target, which can be
        // another component.
        list.update (item, c.position, 30, hot, c.dragAllowed, &target);
        EXPECT_EQ (target.getMouseCursor(), c.expected) << c.position.toString();
        list.restoreAll();
        EXPECT_EQ (target.getMouseCursor(), Cursor (Cursor::CrosshairCursor));
    }

    CursorOverrideList list;
    list.update (item, {70, 10}, 30, hot, true, &target);
    list.update (item, {110, 10}, 30, hot, true, &target);
    EXPECT_EQ (target.getMouseCursor(), Cursor (Cursor::PointingHandCursor));
    // A change of kind reuses the entry. A second one would have saved the dragging hand as the
    // cursor to put back.
    EXPECT_EQ (list.size(), 1);
    list.update (item, {10, 10}, 30, hot, true, &target);
    EXPECT_EQ (target.getMouseCursor(), Cursor (Cursor::CrosshairCursor)) << "back over a button";
    EXPECT_EQ (list.size(), 0);

    // The same kind again re-applies it when someone else changed the cursor meanwhile.
    list.update (item, {70, 10}, 30, hot, true, &target);
    target.setMouseCursor (Cursor::IBeamCursor);
    list.update (item, {80, 10}, 30, hot, true, &target);
    EXPECT_EQ (target.getMouseCursor(), Cursor (Cursor::DraggingHandCursor));
    list.restoreAll();
    // The crosshair saved at first returns, not the I-beam that was set in between.
    EXPECT_EQ (target.getMouseCursor(), Cursor (Cursor::CrosshairCursor));
}

TEST (CursorOverrideList, LeavesForeignCursorsAndGoneComponentsAloneAndIgnoresMovesWhileLocked)
{
    Item item;
    juce::Component a, b;
    // Held by pointer so that it can be deleted while the list still has an entry for it.
    auto gone = std::make_unique<juce::Component>();
    CursorOverrideList list;
    list.override (&a, Cursor::DraggingHandCursor);
    list.override (&b, Cursor::DraggingHandCursor);
    list.override (gone.get(), Cursor::DraggingHandCursor);
    // Null is ignored, so the size stays at three.
    list.override (nullptr, Cursor::DraggingHandCursor);
    EXPECT_EQ (list.size(), 3);
    list.lock();
    // Unlocked, this point over the switch would put back the cursor of a, and the next one, in
    // the hot area, would give b the pointing hand.
    list.update (item, {10, 10}, 30, {}, true, &a);
    list.update (item, {70, 10}, 30, {0, 0, 200, 30}, true, &b);
    EXPECT_EQ (b.getMouseCursor(), Cursor (Cursor::DraggingHandCursor)) << "locked: moves change nothing";

    b.setMouseCursor (Cursor::WaitCursor);
    gone.reset();
    // Skips the deleted component, leaves b alone because its cursor is no longer the one the list
    // set, and also unlocks and empties the list.
    list.restoreAll();
    EXPECT_EQ (a.getMouseCursor(), Cursor (Cursor::NormalCursor));
    EXPECT_EQ (b.getMouseCursor(), Cursor (Cursor::WaitCursor)) << "changed by someone else";
    EXPECT_FALSE (list.isLocked());
    EXPECT_EQ (list.size(), 0);
}
