/*
 * Drives the fader, the overlays and the desktop tooltip through their public calls and checks
 * alpha, bounds, hit areas and text. Where exact values matter, a test passes the fader a time
 * counted from its own start or tells the tooltip where the mouse is. Where work is posted or runs
 * under the clock, it pumps the message loop and waits for the result. Holes in the overlays are
 * checked through hit tests and the alpha of painted pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gui/foundation/Overlays.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComponentFader.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsDesktopTooltip.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

using qs::qsComponentFader;

TEST (ComponentFader, EasingModesShapeTheProgress)
{
    struct Case
    {
        int mode;
        float p, expected;
    };
    // The points fit these curves: mode 0 is linear, mode 1 gives 1 - (1 - p)^2, mode 2 gives p^2,
    // and mode 3 joins 2p^2 below one half to 1 - 2(1 - p)^2 above it. For 0.75 in mode 3 that is
    // 1 - 2 * 0.0625 = 0.875. Progress outside 0 to 1 is clamped first.
    const Case cases[] = {
        {0, 0.3f, 0.3f},    {2, 0.5f, 0.25f}, {3, 0.25f, 0.125f}, {3, 0.5f, 0.5f},
        {3, 0.75f, 0.875f}, {1, 0.5f, 0.75f}, {3, 1.5f, 1.0f},    {0, -1.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (qsComponentFader::ease (c.p, c.mode), c.expected) << c.mode << " " << c.p;
}

TEST (ComponentFader, FadesCompleteRunCallbacksAndSkipDeletedComponents)
{
    qsComponentFader fader;
    int done = 0;
    fader.fadeOut ({}, [&] { ++done; });
    EXPECT_EQ (done, 1) << "no targets: the fade-out completes at once";
    EXPECT_EQ (fader.getDirection(), qsComponentFader::idle);

    juce::Component a;
    std::vector<int> order;
    fader.fadeOut ({{&a, {}, {}}}, [&] { order.push_back (1); });
    EXPECT_EQ (fader.getDirection(), qsComponentFader::fadingOut);
    // Starting a fade while another runs ends the first one properly: its target reaches alpha 0
    // and its callback runs before this call returns. Otherwise code waiting for the first fade
    // would never hear back.
    fader.fadeOut ({{&a, {}, {}}}, [&] { order.push_back (2); });
    ASSERT_EQ (order.size(), 1u) << "the first fade-out finished before the second started";
    EXPECT_EQ (a.getAlpha(), 0.0f);
    // Jumps to the end state and runs the pending callback at once, without the message loop.
    fader.finish();
    EXPECT_EQ (order, (std::vector<int>{1, 2}));

    auto b = std::make_unique<juce::Component>();
    // Starts outside the alpha range, so that reading 0 later proves that the setter was called
    // when the fade began.
    float viaSetter = -1.0f;
    // The first target has no setter and is faded through its own alpha; the second gets each
    // value through the function instead.
    fader.fadeIn ({{b.get(), {}, {}}, {&a, [&] (float v) { viaSetter = v; }, {}}});
    EXPECT_EQ (b->getAlpha(), 0.0f);
    EXPECT_EQ (viaSetter, 0.0f);
    const double start = fader.getStartTime();
    fader.stepAt (start + 0.5 * qsComponentFader::fadeInDurationMs);
    // juce::Component keeps its alpha in eight bits, so reading it back is coarse and needs the
    // wider tolerance. The setter receives the unrounded float.
    EXPECT_NEAR (b->getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (viaSetter, 0.5f, 1e-4f);
    // The target is deleted in the middle of the fade. The next step has to skip it and still
    // serve the other one, which at three quarters of the time reaches 0.875 on the mode 3 curve.
    b.reset();
    fader.stepAt (start + 0.75 * qsComponentFader::fadeInDurationMs);
    EXPECT_NEAR (viaSetter, 0.875f, 1e-4f);
    fader.cancel();
    EXPECT_EQ (viaSetter, 1.0f) << "a cancelled fade-in leaves its targets opaque";

    juce::Component c;
    // A fade-out starts from the alpha the component has, not from 1: halfway from 0.8 is 0.4.
    c.setAlpha (0.8f);
    fader.fadeOut ({{&c, {}, {}}}, [&] { order.push_back (3); });
    fader.stepAt (fader.getStartTime() + 0.5 * qsComponentFader::fadeOutDurationMs);
    EXPECT_NEAR (c.getAlpha(), 0.4f, 0.01f);
    fader.cancel();
    EXPECT_NEAR (c.getAlpha(), 0.4f, 0.01f) << "a cancelled fade-out stays where it is";
    // Still the two earlier entries: cancelling drops the callback of the fade-out.
    EXPECT_EQ (order.size(), 2u);

    juce::Component d;
    bool finished = false;
    // No step is given by hand here, so the fade has to advance and finish by itself while
    // messages are pumped.
    fader.fadeOut ({{&d, {}, {}}}, [&] { finished = true; });
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return finished; }));
    EXPECT_EQ (d.getAlpha(), 0.0f);
}

TEST (ModalOverlay, LaysTheContentOutScaledAndPostsOutsideClicksOnce)
{
    juce::Component parent;
    parent.setSize (1200, 800);
    // The overlay gets a plain pointer to the content, so the content is declared first and is
    // destroyed after it.
    juce::Component content;
    auto overlay = qsModalOverlay::create();
    overlay->scale = 1.5f;
    overlay->setContent (&content, 600, 400);
    int outside = 0;
    overlay->onOutsideClick = [&] { ++outside; };
    overlay->show (&parent);
    EXPECT_EQ (overlay->getParentComponent(), &parent);
    EXPECT_EQ (overlay->getBounds(), parent.getLocalBounds());
    // 600 x 400 at scale 1.5 is 900 x 600; centred in 1200 x 800 that leaves (1200 - 900) / 2 =
    // 150 and (800 - 600) / 2 = 100.
    EXPECT_EQ (overlay->getScaleWrapper().getBounds(), juce::Rectangle<int> (150, 100, 900, 600));
    // The content is given the scaled size itself, so it has to lay itself out for 900 x 600.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 900, 600));

    // The first press falls inside the content area and must not count; the second, near the
    // corner, is the one reported.
    overlay->mouseDown (qs::test::mouseEventAt (*overlay, {600.0f, 400.0f}, qs::test::leftButton));
    overlay->mouseDown (qs::test::mouseEventAt (*overlay, {20.0f, 20.0f}, qs::test::leftButton));
    EXPECT_EQ (outside, 0) << "posted, not called during the event";
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (outside, 1);

    // The provider takes precedence over the scale of 1.5 set above. Resizing the parent lays
    // everything out again: (1000 - 600) / 2 = 200 and (700 - 400) / 2 = 150.
    overlay->scaleProvider = [] { return 1.0f; };
    parent.setSize (1000, 700);
    EXPECT_EQ (overlay->getBounds(), parent.getLocalBounds());
    EXPECT_EQ (overlay->getScaleWrapper().getBounds(), juce::Rectangle<int> (200, 150, 600, 400));

    overlay->dismiss();
    EXPECT_TRUE (overlay->isDismissing());
    // Both start as true, so the check passes only if the overlay really reports false for itself
    // and its children.
    bool self = true, children = true;
    overlay->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "clicks are ignored while fading out";
    // A second dismiss during the fade is accepted, and the overlay still leaves its parent at the
    // end.
    overlay->dismiss();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return overlay->getParentComponent() == nullptr; }));
    EXPECT_FALSE (overlay->isVisible());

    auto hidden = qsModalOverlay::create();
    parent.addChildComponent (*hidden);
    hidden->dismiss();
    EXPECT_EQ (hidden->getParentComponent(), nullptr) << "a hidden overlay closes at once";
}

TEST (SpotlightOverlay, HolesLetClicksThroughOnlyOverShownHighlightedComponents)
{
    qsCustomLookAndFeel laf;
    juce::Component window;
    window.setSize (400, 300);
    juce::Component panel;
    window.addAndMakeVisible (panel);
    panel.setBounds (20, 20, 300, 200);
    auto control = std::make_unique<juce::Component>();
    panel.addAndMakeVisible (*control);
    control->setBounds (30, 40, 100, 50);
    juce::Component other;
    panel.addAndMakeVisible (other);
    other.setBounds (200, 100, 40, 40);
    qs::qsSpotlightOverlay overlay (&laf);
    window.addAndMakeVisible (overlay);
    overlay.setBounds (10, 10, 380, 280);
    overlay.setLitComponents ({control.get(), &other});

    ASSERT_EQ (overlay.getHoleAreas().size(), 2u);
    // The control is at (20 + 30, 20 + 40) = (50, 60) in the window. The overlay starts at (10,
    // 10), so in its coordinates the hole starts at (40, 50).
    EXPECT_EQ (overlay.getHoleAreas()[0], juce::Rectangle<int> (40, 50, 100, 50));
    EXPECT_FALSE (overlay.hitTest (60, 70));
    EXPECT_TRUE (overlay.hitTest (5, 5));
    const auto image = qs::test::renderComponent (overlay);
    // Painting and hit testing have to agree: the hole is fully transparent where clicks pass, and
    // the veil has an alpha of 0x80 where they are taken.
    EXPECT_EQ (image.getPixelAt (60, 70).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0x80);

    overlay.setInterceptsMouseClicks (false, false);
    EXPECT_FALSE (overlay.hitTest (5, 5)) << "a layer told to let clicks through takes none";
    overlay.setInterceptsMouseClicks (true, true);
    // The hole now spans x from 70 to 170, so the point at x = 60 is under the veil again.
    control->setTopLeftPosition (60, 40);
    EXPECT_TRUE (overlay.hitTest (60, 70)) << "the hole follows its component";
    other.setVisible (false);
    // This point lay in the second hole, which was at (210, 110) with a size of 40 x 40. A hidden
    // component has none.
    EXPECT_TRUE (overlay.hitTest (215, 115));
    // The overlay must notice that a highlighted component was deleted. With the other one hidden,
    // no hole is left.
    control.reset();
    EXPECT_TRUE (overlay.getHoleAreas().empty());
    int clicks = 0;
    overlay.onClick = [&] { ++clicks; };
    overlay.mouseDown (qs::test::mouseEventAt (overlay, {5.0f, 5.0f}, qs::test::leftButton));
    EXPECT_EQ (clicks, 1);
}

// The layer covers the page's viewport inset at its edges, or the whole window outside one.
TEST (SpotlightOverlay, FitsTheViewportOfItsOwnerOrTheWholeWindow)
{
    qsCustomLookAndFeel laf;
    juce::Component window;
    window.setSize (800, 600);
    juce::Viewport viewport;
    window.addAndMakeVisible (viewport);
    viewport.setBounds (50, 40, 600, 500);
    juce::Component page;
    page.setSize (580, 900);
    // The false leaves the page with the test, so the viewport does not delete it.
    viewport.setViewedComponent (&page, false);
    juce::Component panel;
    page.addAndMakeVisible (panel);
    panel.setBounds (10, 10, 200, 100);
    juce::Component loose;
    window.addAndMakeVisible (loose);
    loose.setBounds (700, 10, 50, 50);

    struct Case
    {
        float scale;
        juce::Component* owner;
        juce::Rectangle<int> expected;
    };
    // The side inset is 10 times the scale plus 1, the top inset stays 1 and the bottom inset is 5
    // times the scale plus 1. At scale 2 this gives 21, 1 and 11. The last owner is in no viewport
    // and gets the whole window.
    const Case cases[] = {
        {1.0f, &panel, {50 + 11, 40 + 1, 600 - 22, 500 - 1 - 6}},
        {2.0f, &panel, {50 + 21, 40 + 1, 600 - 42, 500 - 1 - 11}},
        {1.0f, &loose, {0, 0, 800, 600}},
    };
    for (const auto& c : cases)
    {
        laf.uiScale = c.scale;
        qs::qsSpotlightOverlay overlay (&laf);
        // The overlay needs its parent before it is fitted, because its bounds are in the parent's
        // coordinates.
        window.addChildComponent (overlay);
        overlay.fitToContainer (*c.owner);
        EXPECT_EQ (overlay.getBounds(), c.expected) << c.scale;
        window.removeChildComponent (&overlay);
    }

    // The scale is 1 again after the last case, so the side insets take 22 of the 20 pixels and
    // the vertical ones 7 of the 5. Both sizes would be -2 without a lower limit.
    viewport.setBounds (50, 40, 20, 5);
    qs::qsSpotlightOverlay overlay (&laf);
    window.addChildComponent (overlay);
    overlay.fitToContainer (panel);
    EXPECT_GE (overlay.getWidth(), 0);
    EXPECT_GE (overlay.getHeight(), 0);
    EXPECT_EQ (overlay.getWidth(), 0) << "insets larger than the viewport leave nothing";
    // Takes the page out of the viewport before the two are destroyed.
    viewport.setViewedComponent (nullptr, false);
}

TEST (CallOutOverlay, GoesAwayOnceTheBoxIsClosed)
{
    juce::Component window;
    window.setSize (400, 300);
    qs::qsCallOutOverlay overlay;
    window.addChildComponent (overlay);
    overlay.setBounds (window.getLocalBounds());
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    juce::Component content;
    content.setSize (80, 40);
    // The test owns the box and can delete it at a moment of its choosing. The box refers to the
    // content, which is declared earlier and outlives it.
    auto box = std::make_unique<juce::CallOutBox> (content, juce::Rectangle<int> (100, 100, 10, 10), &window);
    overlay.show (*box);
    EXPECT_TRUE (overlay.isVisible());
    qs::test::pumpMessagesFor (150);
    EXPECT_TRUE (overlay.isVisible()) << "stays while the box exists";
    // Counted in clock ticks, not time: within one check interval's ticks and one more.
    auto& clock = qs::core::UiClock::instance();
    const auto ticksPerCheck =
        (std::uint64_t)std::ceil (qs::qsCallOutOverlay::checkIntervalMs * clock.getGlobalRate() / 1000.0);
    box.reset();
    // The count is read after the box is gone, so the ticks measured are those the overlay needed
    // to notice it.
    const auto closed = clock.getTickCount();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return !overlay.isVisible(); }));
    EXPECT_LE (clock.getTickCount() - closed, ticksPerCheck + 1);
    EXPECT_FALSE (overlay.isWatching());
}

namespace
{
struct TooltipRig
{
    TooltipRig() : tip (&laf)
    {
        a.setTooltip ("Drive amount");
        b.setTooltip ("Output level");
    }
    // The destructor body runs before the members are destroyed, so the tip is hidden while both
    // buttons still exist.
    ~TooltipRig() { tip.hideTip(); }

    // The look and feel comes before the tip, which is constructed with its address and is
    // destroyed before it.
    qsCustomLookAndFeel laf;
    qsDesktopTooltip tip;
    juce::TextButton a{"a"}, b{"b"};
};
} // namespace

TEST (DesktopTooltip, WaitsStaysStillWithinFourPixelsAndStaysAwayAfterAClick)
{
    TooltipRig r;
    r.tip.trackMouseAt (&r.a, {100, 100}, false);
    EXPECT_TRUE (r.tip.isWaiting());
    EXPECT_EQ (r.tip.getPendingText(), "Drive amount");
    // From (100, 100) this is a move of 3 and 2 pixels, about 3.6 in a straight line and so below
    // the limit of four.
    r.tip.trackMouseAt (&r.a, {103, 102}, false);
    EXPECT_EQ (r.tip.getTipPosition(), juce::Point<int> (100, 100)) << "a small move keeps the wait";
    r.tip.trackMouseAt (&r.a, {110, 100}, false);
    EXPECT_EQ (r.tip.getTipPosition(), juce::Point<int> (110, 100)) << "a larger one restarts it";
    EXPECT_TRUE (r.tip.isWaiting());

    // Shows the waiting tip now, which spares the test the delay.
    r.tip.showPendingTip (false, &r.a);
    EXPECT_TRUE (r.tip.isVisible());
    EXPECT_TRUE (r.tip.isOnDesktop());
    EXPECT_EQ (r.tip.getShownText(), "Drive amount");
    const auto shownAt = r.tip.getScreenBounds();
    r.tip.trackMouseAt (&r.a, {140, 100}, false);
    EXPECT_TRUE (r.tip.isVisible()) << "a shown tip stays where it is";
    EXPECT_EQ (r.tip.getScreenBounds(), shownAt);

    r.tip.mouseDown (qs::test::mouseEventAt (r.a, {5.0f, 5.0f}, qs::test::leftButton));
    EXPECT_FALSE (r.tip.isVisible());
    r.tip.trackMouseAt (&r.a, {140, 100}, false);
    r.tip.trackMouseAt (&r.a, {160, 100}, false);
    EXPECT_FALSE (r.tip.isWaiting()) << "no tip again over the clicked control";
    // Moving over another control lifts the block that the click put on the first one.
    r.tip.trackMouseAt (&r.b, {300, 100}, false);
    EXPECT_TRUE (r.tip.isWaiting());
    EXPECT_EQ (r.tip.getPendingText(), "Output level");
    r.tip.trackMouseAt (&r.a, {140, 100}, false);
    EXPECT_EQ (r.tip.getPendingText(), "Drive amount") << "back on the control after leaving it";

    r.tip.trackMouseAt (&r.a, {140, 100}, true);
    EXPECT_FALSE (r.tip.isWaiting()) << "a held button hides and forgets";
    r.tip.trackMouseAt (nullptr, {0, 0}, false);
    EXPECT_FALSE (r.tip.isWaiting());
}

TEST (DesktopTooltip, HearsTheWindowsUnderTheMouseWithoutTheDesktopAskingWhereTheMouseIs)
{
    // The desktop's timer runs while it has a mouse listener: it asks the display for the mouse.
    const auto desktopAsks = [] { return ((juce::Timer&)juce::Desktop::getInstance()).isTimerRunning(); };
    // The cast in the lambda is C-style because juce::Desktop inherits its timer privately. The
    // timer must be idle beforehand, or the later checks would say nothing about the tooltip.
    ASSERT_FALSE (desktopAsks());
    TooltipRig r;
    r.a.setSize (80, 30);
    qs::test::OnDesktop shown (r.a);
    r.tip.trackMouseAt (&r.a, {100, 100}, false);
    EXPECT_FALSE (desktopAsks());
    // The tip listens to the window that holds the control, so one registration covers what lies
    // in it.
    EXPECT_TRUE (r.tip.isHearing (shown.window));
    EXPECT_FALSE (r.tip.isHearing (r.b)) << "a window the mouse was not over";

    r.tip.showPendingTip (false, &r.a);
    ASSERT_TRUE (r.tip.isVisible());
    qs::test::wheelOver (r.a, 1.0f);
    EXPECT_FALSE (r.tip.isVisible()) << "a wheel turn in the heard window hides the tip";

    r.tip.followMouse (false);
    EXPECT_FALSE (r.tip.isHearing (shown.window));
    // Following again registers nothing by itself; the next tracked position does.
    r.tip.followMouse (true);
    r.tip.trackMouseAt (&r.a, {100, 100}, false);
    EXPECT_TRUE (r.tip.isHearing (shown.window)) << "heard again once the mouse is over it";
    EXPECT_FALSE (desktopAsks());
}

TEST (DesktopTooltip, ShowsAfterTheDelayUnderTheClock)
{
    TooltipRig r;
    // Taken before the tracking starts, so the measured time cannot come out shorter than the real
    // delay. There is no upper limit, since a busy machine may be late.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    r.tip.trackMouseAt (&r.a, {200, 200}, false);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return r.tip.isVisible(); }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 650.0);
    EXPECT_EQ (r.tip.getShownText(), "Drive amount");
}

TEST (DesktopTooltip, TooltipAreaModeWritesTheLabelAtOnceAndNeverShowsTheWindow)
{
    TooltipRig r;
    juce::Label area;
    r.tip.setTooltipAreaLabel (&area);
    r.tip.setMode (1);
    r.tip.trackMouseAt (&r.a, {100, 100}, false);
    EXPECT_EQ (area.getText(), "Drive amount");
    EXPECT_FALSE (r.tip.isWaiting());
    r.tip.trackMouseAt (&r.b, {300, 100}, false);
    EXPECT_EQ (area.getText(), "Output level");
    qs::test::pumpMessagesFor (50);
    EXPECT_FALSE (r.tip.isVisible());
    // Leaving the label mode also clears the label, so no old text stays behind.
    r.tip.setMode (0);
    EXPECT_TRUE (area.getText().isEmpty());
    r.tip.enabled = false;
    r.tip.trackMouseAt (&r.a, {100, 100}, false);
    EXPECT_FALSE (r.tip.isWaiting());
}

TEST (DesktopTooltip, PlacementStaysOnTheScreen)
{
    const juce::Rectangle<int> screen (0, 0, 1280, 800);
    const juce::Point<int> size (200, 40);
    struct Case
    {
        juce::Point<int> mouse;
        juce::Point<int> topLeft;
    };
    // The gap is 5, so a tip goes 20 below the pointer. At y = 770 it would end at 770 + 20 + 40 =
    // 830, past 800, and goes to 770 - 40 - 5 = 725. On the right the limit is 1280 - 200 = 1080.
    const Case cases[] = {
        {{100, 100}, {100, 120}},   // below the pointer by four gaps
        {{100, 770}, {100, 725}},   // near the bottom: above it
        {{1200, 100}, {1080, 120}}, // near the right edge: pushed left
        {{-50, 10}, {0, 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (qsDesktopTooltip::placeTip (c.mouse, size, 5, screen).getTopLeft(), c.topLeft)
            << c.mouse.toString();
}

TEST (CallOutOverlay, SpotlightLeavesAHoleOverTheControl)
{
    juce::Component window;
    window.setSize (400, 300);
    qs::qsCallOutOverlay overlay;
    window.addChildComponent (overlay);
    overlay.setBounds (window.getLocalBounds());
    juce::Component content;
    content.setSize (80, 40);
    auto box = std::make_unique<juce::CallOutBox> (content, juce::Rectangle<int> (300, 200, 10, 10), &window);
    const auto veiled = [&overlay] (int x, int y)
    {
        // The image starts out transparent, so an alpha above 0 means that the overlay painted
        // there.
        juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
        juce::Graphics g (image);
        overlay.paint (g);
        return image.getPixelAt (x, y).getAlpha() > 0;
    };
    // A knob of 60 x 60 at (100, 100): a circle of diameter 80 around its centre.
    overlay.showSpotlight (*box, {100, 100, 60, 60}, false);
    // The centre is (130, 130) and the radius 40. The point (130, 92) is 38 away and clear; (95,
    // 95) is about 49.5 away and veiled, though it lies in the square around the circle.
    EXPECT_FALSE (veiled (130, 130));
    EXPECT_FALSE (veiled (130, 92)) << "inside the circle, outside the knob";
    EXPECT_TRUE (veiled (95, 95)) << "the circle's corner region";
    EXPECT_TRUE (veiled (10, 10));
    // A linear control: its rectangle grown by 4 pixels.
    overlay.showSpotlight (*box, {100, 100, 60, 20}, true);
    // The grown rectangle starts at (96, 96), which puts one of these two points just inside and
    // the other just outside.
    EXPECT_FALSE (veiled (97, 97));
    EXPECT_TRUE (veiled (95, 95));
    // Growing this area without a check for emptiness would open a strip 8 pixels wide, from 96 to
    // 104, over the point tested.
    overlay.showSpotlight (*box, {100, 100, 0, 20}, true);
    EXPECT_TRUE (veiled (100, 110)) << "no hole for an empty area";
    // Showing the overlay without a spotlight removes the hole of an earlier one.
    overlay.show (*box);
    EXPECT_TRUE (veiled (130, 130));
    overlay.dismiss();
}
