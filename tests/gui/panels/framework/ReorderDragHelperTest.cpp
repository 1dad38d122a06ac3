/*
 * Drives the reorder helper through a small page that forwards its mouse and drag-and-drop events
 * and records the moves and menu requests that come back. Most tests call the handlers directly
 * with made-up events; one puts the page on the desktop and sends pointer input through its
 * window, so that JUCE itself starts and ends the drag. The page does not rearrange its panels
 * after a move, so positions stay fixed for a whole test. The last test paints the drop marker on
 * its own.
 */
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/ReorderDragHelper.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <memory>
#include <optional>
#include <utility>

using qs::gui::ReorderDragHelper;

namespace
{
using Details = juce::DragAndDropTarget::SourceDetails;
using Cursor = juce::MouseCursor;

// A panel of 100 x 100 with an enable switch in its 30-pixel title strip.
struct Panel : juce::Component
{
    Panel()
    {
        // The switch covers x 4 to 26 of the strip. A press there belongs to the switch and must
        // not start a drag.
        enable.setBounds (4, 4, 22, 22);
        addAndMakeVisible (enable);
    }
    juce::ToggleButton enable;
};

// A page as the reorderable pages are: it owns the helper, forwards its items' mouse events and its
// own drag-and-drop events to it, and shows six panels in one row with gaps of 10.
struct Page : juce::Component, juce::DragAndDropContainer, juce::DragAndDropTarget
{
    explicit Page (qsCustomLookAndFeel& laf, ReorderDragHelper::Options options = pageOptions())
        : helper (*this, *this, laf)
    {
        setSize (660, 120);
        for (int i = 0; i < 6; ++i)
        {
            panels.push_back (std::make_unique<Panel>());
            // Panel i starts at x = i * 110, so the third one ends at 320 and the fourth begins at
            // 330. The points at x = 325 used below lie in that gap.
            panels.back()->setBounds (i * 110, 10, 100, 100);
            addAndMakeVisible (*panels.back());
            // With true the page also hears events of the panel's children, so a press on the
            // switch reaches the helper too, which has to turn it down.
            panels.back()->addMouseListener (this, true);
        }
        reorderButton.setBounds (0, 0, 10, 10);
        addAndMakeVisible (reorderButton);
        reorderButton.addMouseListener (this, false);
        // Added without being made visible: the marker is a child of the page, so its bounds are
        // in page coordinates, and it stays hidden until a drag shows it.
        addChildComponent (helper.getDropIndicator());
        ReorderDragHelper::Callbacks callbacks;
        // Reads the member at the time of the call, so a test can flip enabled after the page is
        // built.
        callbacks.isEnabled = [this] { return enabled; };
        callbacks.count = [this] { return (int)panels.size(); };
        callbacks.itemAt = [this] (int i) -> juce::Component* { return panels[(size_t)i].get(); };
        callbacks.handleHeight = [] (juce::Component&) { return 30; };
        // The rectangles are in page coordinates and in the same order as the indices of itemAt,
        // and are read afresh at each call, so a panel moved by a test is seen at its new place.
        callbacks.itemBounds = [this]
        {
            std::vector<juce::Rectangle<int>> bounds;
            for (auto& p : panels)
                bounds.push_back (p->getBounds());
            return bounds;
        };
        // Only notes the pair; the panels keep their order.
        callbacks.onMove = [this] (int from, int to) { moves.emplace_back (from, to); };
        callbacks.onContextClick = [this] { ++contextClicks; };
        // In the panel's own coordinates: the last 30 pixels of the title strip, x 70 to 100.
        callbacks.hotArea = [] (juce::Component&) { return juce::Rectangle<int> (70, 0, 30, 30); };
        helper.configure (std::move (callbacks), options);
        helper.setContextClickComponent (&reorderButton);
    }

    // The values are matched to the fields of Options by position, so a change in the order of
    // those fields changes their meaning here. Tests that need another setting change one field by
    // name on the returned copy.
    static ReorderDragHelper::Options pageOptions() { return {true, true, false, true, true}; }

    void mouseMove (const juce::MouseEvent& e) override { helper.mouseMove (e); }
    void mouseExit (const juce::MouseEvent& e) override { helper.mouseExit (e); }
    void mouseDown (const juce::MouseEvent& e) override { helper.mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { helper.mouseDrag (e); }
    bool isInterestedInDragSource (const Details& d) override { return helper.isInterestedInDragSource (d); }
    void itemDragEnter (const Details& d) override { helper.itemDragEnter (d); }
    void itemDragMove (const Details& d) override { helper.itemDragMove (d); }
    void itemDragExit (const Details& d) override { helper.itemDragExit (d); }
    void itemDropped (const Details& d) override { helper.itemDropped (d); }
    void dragOperationStarted (const Details& d) override { helper.dragOperationStarted (d); }
    void dragOperationEnded (const Details& d) override { helper.dragOperationEnded (d); }

    // The dragged position travels as an integer in the description; the helper turns down a
    // description that is a string. There is no source component.
    Details dragOf (int from, juce::Point<int> at) { return {juce::var (from), nullptr, at}; }
    // Moves over the page at each point, then drops at the last.
    void dragAndDrop (int from, std::initializer_list<juce::Point<int>> points)
    {
        // Empty until the first point has been handled, which is how the first point becomes an
        // enter and the later ones become moves.
        std::optional<juce::Point<int>> last;
        for (auto p : points)
        {
            if (!last)
                itemDragEnter (dragOf (from, p));
            else
                itemDragMove (dragOf (from, p));
            last = p;
        }
        // Needs at least one point, since last is read without a check.
        itemDropped (dragOf (from, *last));
    }

    ReorderDragHelper helper;
    std::vector<std::unique_ptr<Panel>> panels;
    juce::Component reorderButton;
    bool enabled = true;
    std::vector<std::pair<int, int>> moves;
    int contextClicks = 0;
};

using Moves = std::vector<std::pair<int, int>>;

bool takesClicks (const juce::Component& c)
{
    bool self = false, children = false;
    // JUCE reports both settings through references; only the one for the component itself matters
    // here.
    c.getInterceptsMouseClicks (self, children);
    return self;
}
} // namespace

TEST (ReorderDragHelper, DropsBecomeMovesOfTheDraggedPosition)
{
    qsCustomLookAndFeel laf;
    struct Case
    {
        const char* what;
        int from;
        std::initializer_list<juce::Point<int>> path;
        Moves moves;
    };
    // A drop index counts gaps with the dragged panel still in place. Taking that panel out shifts
    // the later ones down, so the first panel dropped at index 3 moves to 2, and past the end 6
    // becomes 5. For the third panel both index 2 and index 3 mean its own place, so no move is
    // reported. At x = 150, left of the second panel's middle at 160, it goes to index 1.
    const Case cases[] = {
        {"the first onto the gap after the third", 0, {{120, 50}, {325, 50}}, {{0, 2}}},
        {"the first past the last", 0, {{325, 50}, {700, 50}}, {{0, 5}}},
        {"the last to the front", 5, {{600, 50}, {20, 50}}, {{5, 0}}},
        {"the third onto its own place", 2, {{260, 50}, {230, 50}}, {}},
        {"the third onto the gap after it", 2, {{330, 50}}, {}},
        {"the third before the second", 2, {{150, 50}}, {{2, 1}}},
    };
    for (const auto& c : cases)
    {
        Page page (laf);
        page.dragAndDrop (c.from, c.path);
        EXPECT_EQ (page.moves, c.moves) << c.what;
        EXPECT_FALSE (page.helper.getDropIndicator().isVisible()) << c.what;
    }

    // Dropping at the shown index, or at the drop point.
    for (const bool atShown : {true, false})
    {
        auto options = Page::pageOptions();
        options.dropAtShownIndex = atShown;
        Page page (laf, options);
        // The marker is shown for index 3, then the drop comes at x = 700 with no move in between.
        // Going by the shown index gives 3 - 1 = 2, going by the drop point gives 6 - 1 = 5.
        page.itemDragEnter (page.dragOf (0, {325, 50}));
        page.itemDropped (page.dragOf (0, {700, 50}));
        EXPECT_EQ (page.moves, atShown ? Moves ({{0, 2}}) : Moves ({{0, 5}}));
    }

    Page page (laf);
    EXPECT_TRUE (page.isInterestedInDragSource (page.dragOf (1, {})));
    EXPECT_FALSE (page.isInterestedInDragSource ({"panel", nullptr, {}})) << "only positions";
    // A drop with no enter or move before it has no shown index to go by, so nothing moves.
    page.itemDropped (page.dragOf (0, {325, 50}));
    EXPECT_TRUE (page.moves.empty()) << "at the shown index, with none shown";
    page.enabled = false;
    EXPECT_FALSE (page.isInterestedInDragSource (page.dragOf (1, {})));
    // The handlers are called here although the page has just refused the source, so they must
    // check the enabled state themselves.
    page.dragAndDrop (0, {{325, 50}});
    EXPECT_TRUE (page.moves.empty()) << "while the order is not attached";
}

TEST (ReorderDragHelper, TheMarkerShowsInTheGapOfTheDropIndexAndHidesOnExit)
{
    qsCustomLookAndFeel laf;
    Page page (laf);
    auto& marker = page.helper.getDropIndicator();
    struct Case
    {
        juce::Point<int> at;
        juce::Rectangle<int> bounds;
    };
    // The gap from 320 to 330 less an inset of 4 on each side leaves 2, so the minimum of 6 is
    // used, centred on 325. Beside an end panel the length is 20 less both insets, 12: from -16 to
    // -4 before the first, and from 654 after the last, which ends at 650.
    const Case cases[] = {
        {{325, 50}, {322, 10, 6, 100}},  // between the third and the fourth
        {{10, 50}, {-16, 10, 12, 100}},  // before the first
        {{700, 50}, {654, 10, 12, 100}}, // after the last
    };
    for (const auto& c : cases)
    {
        // A move alone, without an enter, is enough to show and place the marker.
        page.itemDragMove (page.dragOf (0, c.at));
        EXPECT_TRUE (marker.isVisible()) << c.at.toString();
        EXPECT_EQ (marker.getBounds(), c.bounds) << c.at.toString();
    }
    page.itemDragExit (page.dragOf (0, {}));
    EXPECT_FALSE (marker.isVisible());
    // -1 stands for no index, so a later drop cannot reuse the one from before the exit.
    EXPECT_EQ (page.helper.getLastDropIndex(), -1);

    // At scale 2 the sizes double.
    laf.uiScale = 2.0f;
    // The marker holds its own copy of the sizes, so a new scale takes effect when this is called.
    // Unscaled they are 3, 4, 6 and 20, the numbers behind the bounds above.
    qs::gui::applySectionMetrics (marker, laf);
    EXPECT_EQ (marker.thickness, 6);
    EXPECT_EQ (marker.inset, 8);
    EXPECT_EQ (marker.minimumLength, 12);
    EXPECT_EQ (marker.defaultLength, 40);
    page.itemDragMove (page.dragOf (0, {325, 50}));
    EXPECT_EQ (marker.getBounds(), juce::Rectangle<int> (322, 10, 12, 100))
        << "the minimum from the gap's left";

    // Without repositioning, the same index leaves the marker where it is.
    auto options = Page::pageOptions();
    options.repositionEveryMove = false;
    // The scale is still 2 here, but a new marker has the unscaled sizes until applySectionMetrics
    // is called on it, hence the width of 6 below.
    Page still (laf, options);
    still.itemDragMove (still.dragOf (0, {325, 50}));
    // Widens the gap to 300 to 330. The next move still gives index 3; had the marker been placed
    // again, it would fill 304 to 326.
    still.panels[2]->setBounds (200, 10, 100, 100);
    still.itemDragMove (still.dragOf (0, {326, 50}));
    EXPECT_EQ (still.helper.getDropIndicator().getBounds(), juce::Rectangle<int> (322, 10, 6, 100));
}

TEST (ReorderDragHelper, PressesStartDragsOnlyOnTheHandleAndRightClicksAskForTheMenu)
{
    qsCustomLookAndFeel laf;
    using qs::test::leftButton;
    using qs::test::mouseEventAt;
    using qs::test::rightButton;
    // Only the right click below the title strip depends on this option; the other cases give the
    // same result in both rounds.
    for (const bool anywhere : {false, true})
    {
        auto options = Page::pageOptions();
        options.rightClickAnywhere = anywhere;
        Page page (laf, options);
        auto& panel = *page.panels[1];
        struct Case
        {
            juce::Component* on;
            juce::Point<float> at;
            juce::ModifierKeys mods;
            int candidate, contextClicks;
        };
        // Points are relative to the component in the first column. The handle starts at x = 36, a
        // third of the strip height past the switch's edge at 26, so 60 is on it and 30 is not. A
        // right click asks for the menu and leaves no drag candidate, even on the handle.
        const Case cases[] = {
            {&panel, {60, 10}, leftButton, 1, 0},
            {&panel.enable, {5, 5}, leftButton, -1, 0},
            {&panel, {30, 10}, leftButton, -1, 0},
            {&panel, {60, 50}, leftButton, -1, 0},
            {&panel, {60, 10}, rightButton, -1, 1},
            {&panel, {60, 50}, rightButton, -1, anywhere ? 1 : 0},
            {&page.reorderButton, {5, 5}, rightButton, -1, 1},
            {&page.reorderButton, {5, 5}, leftButton, -1, 0},
            {&page, {655, 5}, leftButton, -1, 0},
        };
        for (const auto& c : cases)
        {
            // Only the counter is reset between cases. The candidate carries over, so the second
            // press must itself clear the 1 left by the first.
            page.contextClicks = 0;
            page.helper.mouseDown (mouseEventAt (*c.on, c.at, c.mods));
            EXPECT_EQ (page.helper.getDragCandidate(), c.candidate) << c.at.toString() << " " << anywhere;
            EXPECT_EQ (page.contextClicks, c.contextClicks) << c.at.toString() << " " << anywhere;
        }
    }
}

TEST (ReorderDragHelper, CursorsFollowThePointerAndADragShowsTheDraggingHandEverywhere)
{
    qsCustomLookAndFeel laf;
    Page page (laf);
    auto& panel = *page.panels[2];
    // x = 50 is on the handle, between its start at 36 and the hot area at 70. The later points
    // are in the hot area (80) and below the strip (y = 60).
    page.helper.mouseMove (qs::test::mouseEventAt (panel, {50, 10}, {}));
    EXPECT_EQ (panel.getMouseCursor(), Cursor (Cursor::DraggingHandCursor));
    page.helper.mouseMove (qs::test::mouseEventAt (panel, {80, 10}, {}));
    EXPECT_EQ (panel.getMouseCursor(), Cursor (Cursor::PointingHandCursor)) << "over the preset strip";
    page.helper.mouseMove (qs::test::mouseEventAt (panel, {50, 60}, {}));
    EXPECT_EQ (panel.getMouseCursor(), Cursor (Cursor::NormalCursor));
    // Puts the hand back first, so that the exit has a cursor to undo.
    page.helper.mouseMove (qs::test::mouseEventAt (panel, {50, 10}, {}));
    page.helper.mouseExit (qs::test::mouseEventAt (panel, {50, 10}, {}));
    EXPECT_EQ (panel.getMouseCursor(), Cursor (Cursor::NormalCursor));

    // JUCE components take clicks by default and Page does not change that, so it is the helper
    // that has switched it off.
    EXPECT_FALSE (takesClicks (page)) << "the page takes clicks only while dragging";
    page.dragOperationStarted (page.dragOf (2, {}));
    EXPECT_TRUE (takesClicks (page));
    // Covers the page, a panel that is not dragged and the dragged one. The casts give the list a
    // single element type.
    for (auto* c :
         {(juce::Component*)&page, (juce::Component*)page.panels[0].get(), (juce::Component*)&panel})
        EXPECT_EQ (c->getMouseCursor(), Cursor (Cursor::DraggingHandCursor));
    // Outside a drag this point, below the strip, would bring back the normal cursor.
    page.helper.mouseMove (qs::test::mouseEventAt (panel, {50, 60}, {}));
    EXPECT_EQ (panel.getMouseCursor(), Cursor (Cursor::DraggingHandCursor))
        << "moves change nothing during a drag";
    page.dragOperationEnded (page.dragOf (2, {}));
    EXPECT_FALSE (takesClicks (page));
    for (auto* c :
         {(juce::Component*)&page, (juce::Component*)page.panels[0].get(), (juce::Component*)&panel})
        EXPECT_EQ (c->getMouseCursor(), Cursor (Cursor::NormalCursor));
}

TEST (ReorderDragHelper, ARealDragOnTheDesktopMovesThePanel)
{
    qsCustomLookAndFeel laf;
    // The real pointer stays off the page: the display's own moves carry no pressed button.
    const juce::Point<float> away (2.0f, 2.0f);
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (away);
    // The new position may take a while to be reported, so wait until the pointer reads as within
    // a pixel of the target.
    qs::test::pumpMessagesUntil (
        [&] { return juce::Desktop::getMousePosition().toFloat().getDistanceFrom (away) < 1.0f; });
    Page page (laf);
    // On screen the page covers x 20 to 680 and y 200 to 320, well clear of the parked pointer.
    page.setTopLeftPosition (20, 200);
    page.addToDesktop (0);
    page.setVisible (true);
    auto* peer = page.getPeer();
    ASSERT_NE (peer, nullptr);
    // The window may be placed and shown only after some messages have run; sending input earlier
    // could hit it at another position.
    qs::test::pumpMessagesUntil (
        [&] { return page.isShowing() && page.getScreenPosition() == juce::Point<int> (20, 200); });
    // The page is itself the desktop window, so positions relative to the peer are page
    // coordinates. Each event is followed by 10 ms of message handling, so that what it triggers
    // can run before the next one.
    auto send = [&] (juce::Point<float> local, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        qs::test::pumpMessagesFor (10);
    };
    const juce::Point<float> handle (60.0f, 20.0f); // in the first panel's title strip
    // A move without a button puts the pointer on the handle before the press.
    send (handle, {});
    send (handle, qs::test::leftButton);
    // An offset of (3, 1) is about 3.2 pixels, too short to count as a drag; the 8 pixels sent
    // next are enough.
    send (handle + juce::Point<float> (3.0f, 1.0f), qs::test::leftButton);
    EXPECT_FALSE (page.isDragAndDropActive()) << "less than 5 pixels";
    send (handle + juce::Point<float> (8.0f, 0.0f), qs::test::leftButton);
    EXPECT_TRUE (page.isDragAndDropActive());
    // Goes in steps of 35 from 80 to 325, the gap after the third panel, as a pointer would,
    // rather than in one jump.
    for (float x = 80.0f; x <= 325.0f; x += 35.0f)
        send ({x, 60.0f}, qs::test::leftButton);
    send ({325.0f, 60.0f}, qs::test::leftButton);
    EXPECT_TRUE (page.helper.getDropIndicator().isVisible());
    // The same position with no button held is the release, and so the drop at index 3, which is a
    // move from 0 to 2.
    send ({325.0f, 60.0f}, {});
    // The move and the restored cursors are checked only once JUCE reports that the drag is over.
    qs::test::pumpMessagesUntil ([&] { return !page.isDragAndDropActive(); });
    EXPECT_EQ (page.moves, (Moves{{0, 2}}));
    EXPECT_FALSE (page.helper.getDropIndicator().isVisible());
    EXPECT_EQ (page.getMouseCursor(), Cursor (Cursor::NormalCursor)) << "cursors back after the drag";
    page.removeFromDesktop();
    // The drag image fades out on the desktop; it must be gone before the display closes.
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
}

TEST (ReorderDropIndicator, DrawsItsOutlineInItsColourWithRoundedCornersWhenAsked)
{
    qs::gui::ReorderDropIndicator marker;
    marker.setSize (12, 60);
    // Captures the marker by reference, so calling it again after changing the radius paints the
    // new shape.
    auto draw = [&] { return qs::test::drawInto (12, 60, [&] (juce::Graphics& g) { marker.paint (g); }); };
    auto square = draw();
    const juce::Colour orange (0xFFFFA500);
    EXPECT_TRUE (qs::test::looksLike (square.getPixelAt (0, 0), orange));
    // The outline covers x 0 to 2 at the left edge, so pixel 1 is coloured while pixel 3, checked
    // below, is clear.
    EXPECT_TRUE (qs::test::looksLike (square.getPixelAt (1, 30), orange));
    EXPECT_EQ (square.getPixelAt (6, 30).getAlpha(), 0) << "an outline, not a fill";
    EXPECT_EQ (square.getPixelAt (3, 30).getAlpha(), 0) << "3 pixels thick";

    marker.cornerRadius = 5.0f;
    auto round = draw();
    // Half alpha as the limit leaves room for smoothing at the curved edge. The straight sides
    // keep their full colour.
    EXPECT_LT (round.getPixelAt (0, 0).getAlpha(), 128) << "the corner is cut";
    EXPECT_TRUE (qs::test::looksLike (round.getPixelAt (1, 30), orange));
}
