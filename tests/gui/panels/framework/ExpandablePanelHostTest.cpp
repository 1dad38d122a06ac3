// The floating advanced panel: where it goes, how it opens, fades and closes, and what it paints.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/qsAdvancedPanel.h"
#include "gui/panels/framework/qsExpandablePanelHost.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using Rect = juce::Rectangle<int>;

// Binds three rows, of which "Nowhere" has no matching parameter in the trees used here, so a test
// can see how a missing row is reported. The size is left to updateSize, which the host or a test
// has to trigger.
class TestAdvancedPanel : public qs::qsAdvancedPanel
{
public:
    explicit TestAdvancedPanel (qsCustomLookAndFeel* laf, const juce::String& panelTitle = "wah/advanced")
        : qs::qsAdvancedPanel (laf, panelTitle)
    {
        addSlider (depth, "Depth", "Depth");
        addSlider (missing, "Nowhere", "Nowhere");
        addButton (sync, "Sync");
    }
    // The bindings go here because depth, missing and sync are destroyed before the base class
    // destructor runs. Released any later, they would refer to controls that no longer exist.
    ~TestAdvancedPanel() override { releaseBindings(); }
    void updateSize() override
    {
        // Counts the calls so that a test can tell that the host sized the panel.
        ++sizeUpdates;
        // Without a look and feel the scale is 1, giving 200 by 120; a uiScale of 2 gives 400 by
        // 240.
        const float s = lookAndFeel != nullptr ? lookAndFeel->uiScale : 1.0f;
        setSize ((int)(200 * s), (int)(120 * s));
        depth.setBounds ((int)(10 * s), (int)(30 * s), (int)(80 * s), (int)(80 * s));
    }
    qsRandomizableSlider depth, missing;
    qsRandomizableButton sync;
    int sizeUpdates = 0;
};

// A window with one effect panel that owns a host.
struct Editor
{
    // The host receives the panel and the look and feel before the body puts the panel into the
    // window, so it has to find the window later, when it opens.
    explicit Editor (int placement = qs::qsExpandablePanelHost::beside) : host (panel, &laf, placement)
    {
        window.setSize (1000, 700);
        window.addAndMakeVisible (panel);
        window.addAndMakeVisible (elsewhere);
        // The right edge is at 100 + 150 = 250 and the bottom at 300 + 80 = 380; the bounds
        // expected of the opened content are built from these two numbers.
        panel.setBounds (100, 300, 150, 80);
        elsewhere.setBounds (600, 600, 50, 50);
    }
    qsCustomLookAndFeel laf;
    juce::Component window, panel, elsewhere;
    // Declared last, so it is built after the components and the look and feel it refers to and
    // destroyed before them.
    qs::qsExpandablePanelHost host;
};

// The content outlives the start of a close until the fade has run, and the fade advances through
// the message loop, so a caller cannot check for null straight after collapse.
void pumpUntilClosed (qs::qsExpandablePanelHost& host)
{
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return host.getContent() == nullptr; }));
}
} // namespace

TEST (ExpandablePanelHost, PlacesTheContentBesideAboveOrBelowInsideTheWindow)
{
    using H = qs::qsExpandablePanelHost;
    struct Case
    {
        const char* what;
        int placement;
        // Both rectangles share one coordinate space, while the expected point is relative to the
        // window's own top left corner.
        Rect owner, top;
        int w, h;
        juce::Point<int> expected;
    };
    const Rect window (0, 0, 1000, 700);
    // In the first case x is 100 + 150 = 250 and y is 200 + 80 - 100 = 180. Without room on the
    // right x becomes 850 - 200 = 650. Near the right edge, "above" pulls x back to 1000 - 300 =
    // 700. In the last case the window's offset of 60 is taken off both coordinates: 160 + 150 -
    // 60 = 250 and 260 + 80 - 100 - 60 = 180.
    const Case cases[] = {
        {"beside, room on the right: bottoms aligned",
         H::beside,
         {100, 200, 150, 80},
         window,
         200,
         100,
         {250, 180}},
        {"beside, no room on the right: left of it",
         H::beside,
         {850, 200, 100, 80},
         window,
         200,
         100,
         {650, 180}},
        {"beside, no room on either side: x = 0", H::beside, {100, 200, 800, 80}, window, 300, 100, {0, 180}},
        {"above, left edges aligned", H::above, {100, 400, 150, 80}, window, 200, 100, {100, 300}},
        {"above, near the top: y = 0", H::above, {100, 50, 150, 80}, window, 200, 100, {100, 0}},
        {"above, near the right edge: kept inside",
         H::above,
         {900, 400, 100, 80},
         window,
         300,
         100,
         {700, 300}},
        {"above, owner left of the window: x = 0", H::above, {-20, 400, 100, 80}, window, 300, 100, {0, 300}},
        {"below", H::below, {100, 200, 150, 80}, window, 200, 100, {100, 280}},
        {"a window away from the origin",
         H::beside,
         {160, 260, 150, 80},
         {60, 60, 1000, 700},
         200,
         100,
         {250, 180}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (H::computePosition (c.placement, c.owner, c.top, c.w, c.h), c.expected) << c.what;
}

TEST (ExpandablePanelHost, OpensOverASpotlightAndClosesWithAFade)
{
    Editor editor;
    auto& host = editor.host;
    auto first = std::make_unique<TestAdvancedPanel> (&editor.laf);
    // Taken before ownership moves to the host; a SafePointer turns null when its component is
    // deleted, which lets the test observe the lifetime without owning the panel.
    juce::Component::SafePointer<TestAdvancedPanel> shown (first.get());
    // The scale changes after the panel is built, so the 400 by 240 size checked below must come
    // from an updateSize call made during toggle.
    editor.laf.uiScale = 2.0f;
    host.toggle (std::move (first));

    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getParentComponent(), &editor.window);
    EXPECT_TRUE (shown->isVisible());
    EXPECT_GE (shown->sizeUpdates, 1);
    // x is the owner's right edge, 250, and y is its bottom edge minus the content height: 380 -
    // 240 = 140.
    EXPECT_EQ (shown->getBounds(), Rect (250, 380 - 240, 400, 240)) << "sized for scale 2, beside the panel";
    EXPECT_EQ (&shown->getLookAndFeel(), &editor.panel.getLookAndFeel());
    ASSERT_NE (host.getSpotlight(), nullptr);
    EXPECT_EQ (host.getSpotlight()->getBounds(), editor.window.getLocalBounds());
    EXPECT_EQ (host.getSpotlight()->getHoleAreas().size(), 2u) << "the panel and the content stay lit";
    EXPECT_NE (host.getClickOutsideDetector(), nullptr);
    // JUCE keeps children in back to front order, so a higher index means drawn later and in
    // front. Behind the spotlight the content would be dimmed along with the window.
    const auto order = editor.window.getChildren();
    EXPECT_GT (order.indexOf (shown.getComponent()), order.indexOf (host.getSpotlight()))
        << "content above the dim";

    // A flag set while open goes to the content.
    host.setConnectionHighlighted (true);
    EXPECT_TRUE (shown->isDimmed());

    // toggle while open closes and discards the passed content.
    auto discarded = std::make_unique<TestAdvancedPanel> (&editor.laf);
    juce::Component::SafePointer<TestAdvancedPanel> discardedRef (discarded.get());
    host.toggle (std::move (discarded));
    // No messages are pumped first: the rejected panel has to be deleted within toggle itself,
    // while the open one lives on to fade out.
    EXPECT_EQ (discardedRef, nullptr);
    EXPECT_TRUE (host.isClosing());
    EXPECT_EQ (host.getClickOutsideDetector(), nullptr);
    // Both start as true, so false can only come from the panel's own settings. Reading them is
    // possible because the fading content still exists.
    bool self = true, children = true;
    shown->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "a closing panel takes no clicks";

    // toggle during the fade-out closes at once and opens the new content.
    auto second = std::make_unique<TestAdvancedPanel> (&editor.laf);
    juce::Component::SafePointer<TestAdvancedPanel> secondRef (second.get());
    host.toggle (std::move (second));
    // The fade is cut short here without the message loop: the old panel is already deleted when
    // toggle returns, and the new one is in place with the closing state cleared.
    EXPECT_EQ (shown, nullptr);
    EXPECT_EQ (host.getContent(), secondRef.getComponent());
    EXPECT_FALSE (host.isClosing());
    EXPECT_FALSE (secondRef->isDimmed()) << "the flag is not passed to content opened later";

    host.collapse();
    pumpUntilClosed (host);
    EXPECT_EQ (secondRef, nullptr);
    EXPECT_EQ (host.getSpotlight(), nullptr);
    // What remains is the panel and the elsewhere component; the content and the spotlight have
    // both left the window.
    EXPECT_EQ (editor.window.getNumChildComponents(), 2);
}

TEST (ExpandablePanelHost, AClickElsewhereClosesAfterOnDismissAndAClickInsideDoesNot)
{
    Editor editor;
    auto& host = editor.host;
    juce::StringArray events;
    // Records the closing state at the moment of the callback, so the plain "dismiss" expected
    // further down proves that onDismiss runs before the fade begins.
    host.onDismiss = [&] { events.add (host.isClosing() ? "dismiss while closing" : "dismiss"); };
    host.toggle (std::make_unique<TestAdvancedPanel> (&editor.laf));
    auto* content = static_cast<TestAdvancedPanel*> (host.getContent());

    auto* detector = host.getClickOutsideDetector();
    ASSERT_NE (detector, nullptr);
    // The owner panel, the content and a control nested in the content all count as inside, so the
    // detector has to look at parents as well as at the clicked component.
    for (auto* inside : std::initializer_list<juce::Component*>{&editor.panel, content, &content->depth})
        detector->mouseDown (qs::test::mouseEventAt (*inside, {2.0f, 2.0f}, qs::test::leftButton));
    // Closing is posted to the message loop, so a wrongly posted close would not show up until
    // messages have run.
    qs::test::pumpMessagesFor (50);
    EXPECT_TRUE (events.isEmpty());
    EXPECT_FALSE (host.isClosing());

    detector->mouseDown (qs::test::mouseEventAt (editor.elsewhere, {2.0f, 2.0f}, qs::test::leftButton));
    EXPECT_FALSE (host.isClosing()) << "the press is handled in full before the panel goes";
    // Accepts a finished close as well as a running one, since the fade may be over by the time
    // the condition is looked at.
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return host.isClosing() || host.getContent() == nullptr; }));
    EXPECT_EQ (events, juce::StringArray ("dismiss"));
    pumpUntilClosed (host);

    // The dimmed area closes the same way.
    host.toggle (std::make_unique<TestAdvancedPanel> (&editor.laf));
    ASSERT_NE (host.getSpotlight(), nullptr);
    host.getSpotlight()->mouseDown (
        qs::test::mouseEventAt (*host.getSpotlight(), {5.0f, 5.0f}, qs::test::leftButton));
    pumpUntilClosed (host);
    // One event per dismissal: the detector gave the first and the spotlight the second, with no
    // extra one from the fades that followed.
    EXPECT_EQ (events.size(), 2);
}

TEST (ExpandablePanelHost, AClickPostedBeforeTheOwnerDiesDoesNothing)
{
    // Lives outside the inner block because the callback writes to it by reference and it is read
    // after the editor is gone.
    int dismissed = 0;
    {
        Editor editor;
        editor.host.onDismiss = [&] { ++dismissed; };
        editor.host.toggle (std::make_unique<TestAdvancedPanel> (&editor.laf));
        // Leaves a posted close in the queue, and the block then ends before it is delivered. The
        // pump below runs it against a destroyed host, where it must neither call onDismiss nor
        // touch the host.
        editor.host.getClickOutsideDetector()->mouseDown (
            qs::test::mouseEventAt (editor.elsewhere, {2.0f, 2.0f}, qs::test::leftButton));
    }
    qs::test::pumpMessagesFor (50);
    EXPECT_EQ (dismissed, 0);
}

TEST (ExpandablePanelHost, WithoutAWindowTheContentIsKeptButNotShown)
{
    qsCustomLookAndFeel laf;
    juce::Component loosePanel;
    qs::qsExpandablePanelHost host (loosePanel, &laf, qs::qsExpandablePanelHost::beside);
    // The flag can be set on the host before there is content to pass it to.
    host.setConnectionHighlighted (true);
    EXPECT_TRUE (host.isDimmed());
    host.toggle (std::make_unique<TestAdvancedPanel> (&laf));
    ASSERT_NE (host.getContent(), nullptr);
    EXPECT_EQ (host.getContent()->getParentComponent(), nullptr);
    EXPECT_EQ (host.getSpotlight(), nullptr);
    // Repositioning has to cope with content that has no parent, and collapse must still release
    // that content in the end.
    host.updatePosition();
    host.collapse();
    pumpUntilClosed (host);
}

TEST (AdvancedPanel, BindsItsRowsReportsMissingOnesAndResetsToDefaults)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeFloatParameter ("wahDepth", 0.0f, 10.0f, 2.5f));
    layout.add (qs::test::makeBoolParameter ("wahSync", true));
    qs::test::ParameterTreeHolder holder (std::move (layout));
    qsCustomLookAndFeel laf;
    TestAdvancedPanel panel (&laf);

    // The parameter id is the prefix followed by the row name, so "wah" and "Nowhere" give
    // "wahNowhere". The row without a parameter is returned by id and the others are still bound.
    EXPECT_EQ (panel.attachToState (holder.tree(), "wah"), juce::StringArray ("wahNowhere"));
    EXPECT_EQ (panel.depth.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (panel.depth.getName(), "Depth");
    holder.setValue ("wahDepth", 7.0f);
    qs::test::pumpMessagesFor (20);
    EXPECT_DOUBLE_EQ (panel.depth.getValue(), 7.0);
    // The other direction: a synchronous notification carries the slider value to the parameter,
    // so no pump is needed before reading it.
    panel.depth.setValue (4.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (holder.tree().getRawParameterValue ("wahDepth")->load(), 4.0f);

    qsRandomizationManager manager;
    qsRandomizationController controller (manager);
    panel.attachRandomisation (&manager, &controller, {"global", "wah", "pre"});
    EXPECT_EQ (panel.depth.getParameterId(), "wahDepth");
    EXPECT_EQ (panel.depth.groups, juce::StringArray ("global", "wah", "pre"));
    EXPECT_DOUBLE_EQ (panel.depth.defaultValue, 2.5);
    EXPECT_EQ (panel.sync.getParameterId(), "wahSync");
    EXPECT_TRUE (panel.sync.defaultValue);
    // The parameter still holds 4 from the slider. It returns to its default of 2.5 only if
    // attachRandomisation registered the slider under the "wah" group.
    controller.initialize ({"wah"});
    EXPECT_FLOAT_EQ (holder.tree().getRawParameterValue ("wahDepth")->load(), 2.5f) << "registered";

    // Both parameters are moved off their defaults first, otherwise the reset could do nothing and
    // still pass.
    holder.setValue ("wahDepth", 9.0f);
    panel.sync.setToggleState (false, juce::sendNotificationSync);
    qs::test::pumpMessagesFor (20);
    panel.resetToDefaults();
    EXPECT_FLOAT_EQ (holder.tree().getRawParameterValue ("wahDepth")->load(), 2.5f);
    EXPECT_FLOAT_EQ (holder.tree().getRawParameterValue ("wahSync")->load(), 1.0f);

    panel.applyTextBoxStyle();
    EXPECT_EQ (panel.depth.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (panel.depth.getTextBoxWidth(), 80);
    EXPECT_EQ (panel.depth.getTextBoxHeight(), 20);
    laf.uiScale = 2.0f;
    panel.applyTextBoxStyle();
    EXPECT_EQ (panel.depth.getTextBoxWidth(), 160) << "the value box grows with the panel";
    EXPECT_EQ (panel.depth.getTextBoxHeight(), 40);
    // The unmatched "wahNowhere" does not appear among the bound ids.
    EXPECT_EQ (panel.getControlBinding().getBoundIds(), juce::StringArray ("wahDepth", "wahSync"));

    int calls = 0;
    panel.setHostContextMenuCallback ([&] (juce::String, juce::Point<int>) { ++calls; });
    ASSERT_TRUE (panel.sync.hostContextMenuCallback != nullptr);
    // Calling the button's own callback must reach the function given to the panel, which shows
    // that the panel hands it on to its controls.
    panel.sync.hostContextMenuCallback ("wahSync", {});
    EXPECT_EQ (calls, 1);
}

TEST (AdvancedPanel, PaintsSquareOrRoundedWithItsVeilWhileDimmed)
{
    qsCustomLookAndFeel laf;
    laf.groupBkgColour = juce::Colour (0xff336699);
    laf.outlineColour = juce::Colour (0xff000000);
    laf.disabledOverlayAlpha = 0.5f;
    TestAdvancedPanel panel (&laf);
    for (const float radius : {0.0f, 6.0f})
    {
        laf.cornerRadius = radius;
        laf.cornerNesting = 0;
        panel.updateSize();
        EXPECT_FLOAT_EQ (panel.getOuterRadius(), radius);
        panel.setConnectionHighlighted (false);
        const auto on = qs::test::renderComponent (panel);
        panel.setConnectionHighlighted (true);
        const auto off = qs::test::renderComponent (panel);
        const auto corner = on.getPixelAt (0, 0);
        if (radius == 0.0f)
            EXPECT_EQ (corner.getAlpha(), 255) << "square corners";
        else
            EXPECT_EQ (corner.getAlpha(), 0) << "rounded corners";
        // This point lies inside the 200 by 120 panel but outside the depth slider, which spans x
        // 10 to 90 and y 30 to 110, so it shows plain background.
        EXPECT_TRUE (qs::test::looksLike (on.getPixelAt (150, 100), laf.groupBkgColour, 2));
        // The middle of the top edge is clear of the corners, so the outline is there for both
        // radii.
        EXPECT_EQ (on.getPixelAt (100, 0), laf.outlineColour);
        EXPECT_GT (qs::test::countDifferingPixels (on, off), 0) << "the veil shows";
        EXPECT_EQ (off.getPixelAt (0, 0).getAlpha(), corner.getAlpha()) << "the veil has the panel's shape";
    }
    // Nesting widens the outer radius, limited by half the size.
    laf.cornerRadius = 6.0f;
    laf.uiScale = 2.0f;
    // At nesting 0 the radius is just 6 * 2 = 12. The panel is 400 by 240 here, so half its height
    // is 120 and none of the three radii is cut by that limit.
    for (const auto& [nesting, expected] : {std::pair{0, 12.0f}, std::pair{2, 28.0f}, std::pair{4, 20.0f}})
    {
        laf.cornerNesting = nesting;
        panel.updateSize();
        EXPECT_FLOAT_EQ (panel.getOuterRadius(), expected) << nesting;
    }
    panel.setSize (20, 10);
    // Now the limit applies: half of the 10 pixel height is 5, below the radius the settings ask
    // for. The title area shrinks to width 0 instead of going negative.
    EXPECT_FLOAT_EQ (panel.getOuterRadius(), 5.0f);
    EXPECT_EQ (panel.getTitleArea(), Rect (10, 0, 0, 10));
}
