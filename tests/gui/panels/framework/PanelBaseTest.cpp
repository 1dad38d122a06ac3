// The panel base: groups, dimmed controls and their veil, the host context-menu callback, and
// the recursive look-and-feel clearing.
#include <gtest/gtest.h>

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "modulation/qsRandomizationController.h"
#include "support/ImageTools.h"

namespace
{
using qs::gui::RandomizableEffectComponent;

// The panel's own group goes at the end of the list unless the list already holds it. The
// comparison respects case, so "Pre" is added beside "pre", while an empty group name leaves the
// list as it came.
TEST (PanelBase, OwnGroupIsAppendedOnceAndOnlyWhenSet)
{
    struct Case
    {
        const char* group;
        juce::StringArray in, out;
    };
    const Case cases[] = {
        {"", {"global", "wah"}, {"global", "wah"}},
        {"pre", {"global", "wah"}, {"global", "wah", "pre"}},
        {"pre", {"global", "pre"}, {"global", "pre"}},
        {"Pre", {"global", "pre"}, {"global", "pre", "Pre"}},
    };
    for (const auto& c : cases)
    {
        RandomizableEffectComponent panel;
        panel.setGroupName (c.group);
        EXPECT_EQ (panel.withOwnGroup (c.in), c.out) << c.group;
    }
    // A panel on which nothing has been set counts as enabled and belongs to no group.
    RandomizableEffectComponent base;
    EXPECT_TRUE (base.isEffectEnabled());
    EXPECT_TRUE (base.getRandomisationGroups().isEmpty());
}

TEST (PanelBase, DimmedControlsAreListedOnceAndOnlyVisibleOnesAreVeiled)
{
    qsCustomLookAndFeel laf;
    // Without dither and at full alpha the veil is a solid fill of groupBkgColour, so a single
    // pixel is enough to tell whether a control was covered.
    laf.disabledOverlayDither = false;
    laf.disabledOverlayAlpha = 1.0f;
    laf.groupBkgColour = juce::Colours::red;
    RandomizableEffectComponent panel;
    panel.setSize (100, 40);
    juce::Component shown, hidden;
    panel.addAndMakeVisible (shown);
    panel.addChildComponent (hidden);
    shown.setBounds (0, 0, 40, 40);
    hidden.setBounds (60, 0, 40, 40);

    panel.setControlActive (shown, false);
    // Switching off the same control twice must leave one entry, or the list compared below would
    // hold three.
    panel.setControlActive (shown, false);
    panel.setControlActive (hidden, false);
    // Activating a component that was not dimmed must neither add an entry nor disturb the others.
    juce::Component stranger;
    panel.setControlActive (stranger, true);
    ASSERT_EQ (panel.getDimmedControls(), (std::vector<juce::Component*>{&shown, &hidden}));

    const auto image =
        qs::test::drawInto (100, 40, [&] (juce::Graphics& g) { panel.paintDimmedControls (g, laf); });
    // The point (20, 20) is the middle of shown; (80, 20) is the middle of hidden, which stays in
    // the list but is not painted.
    EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (20, 20), juce::Colours::red));
    EXPECT_EQ (image.getPixelAt (80, 20).getAlpha(), 0) << "a hidden control gets no veil";

    laf.disabledOverlayDither = true;
    const auto dithered =
        qs::test::drawInto (100, 40, [&] (juce::Graphics& g) { panel.paintDimmedControls (g, laf); });
    // A dithered veil is a pattern, so no fixed pixel can be relied on. The test counts ink
    // instead: some in the 40 columns of shown, none in the 60 columns to its right.
    EXPECT_GT (qs::test::countInkedPixels (dithered.getClippedImage ({0, 0, 40, 40})), 0);
    EXPECT_EQ (qs::test::countInkedPixels (dithered.getClippedImage ({40, 0, 60, 40})), 0);

    panel.setControlActive (shown, true);
    EXPECT_EQ (panel.getDimmedControls(), (std::vector<juce::Component*>{&hidden}));
}

// A nested panel that records what it was handed.
struct NestedHost : public RandomizableEffectComponent
{
    void setHostContextMenuCallback (qs::gui::HostContextMenuCallback callback) override
    {
        // Counts first, then hands the callback to the base. Without that second step the button
        // inside this panel would not receive it.
        ++calls;
        RandomizableEffectComponent::setHostContextMenuCallback (std::move (callback));
    }
    int calls = 0;
};

TEST (PanelBase, HostContextMenuReachesEveryControlAtAnyDepth)
{
    // The tree mixes plain components and panels: slider sits directly on the panel, box one plain
    // level down, deepSlider and dial two levels down, and button inside a nested panel.
    RandomizableEffectComponent panel;
    juce::Component level1, level2;
    NestedHost nested;
    qsRandomizableSlider slider, deepSlider;
    qsRandomizableButton button;
    qsRandomizableComboBox box;
    qs::gui::TwoValueRotarySlider dial;
    panel.addAndMakeVisible (level1);
    level1.addAndMakeVisible (level2);
    level2.addAndMakeVisible (deepSlider);
    panel.addAndMakeVisible (slider);
    panel.addAndMakeVisible (nested);
    nested.addAndMakeVisible (button);
    level1.addAndMakeVisible (box);
    level2.addAndMakeVisible (dial);

    panel.setHostContextMenuCallback ({});
    EXPECT_FALSE (slider.hostContextMenuCallback) << "an empty callback leaves the controls untouched";
    EXPECT_EQ (nested.calls, 0);

    juce::String asked;
    panel.setHostContextMenuCallback ([&] (juce::String id, juce::Point<int>) { asked = id; });
    // One call is the minimum; how many more the nested panel gets is left open.
    EXPECT_GE (nested.calls, 1);
    for (auto* callback :
         {&slider.hostContextMenuCallback, &deepSlider.hostContextMenuCallback,
          &button.hostContextMenuCallback, &box.hostContextMenuCallback, &dial.hostContextMenuCallback})
    {
        // Stops the test here if a control was missed, because the next line calls through the
        // pointer.
        ASSERT_TRUE (*callback);
        (*callback) ("x", {});
    }
    EXPECT_EQ (asked, "x");
    EXPECT_TRUE (nested.getHostContextMenuCallback());
}

TEST (PanelBase, LookAndFeelIsClearedOnEveryComponentInside)
{
    struct Noting : public juce::Component
    {
        void lookAndFeelChanged() override { ++notices; }
        int notices = 0;
    };
    qsCustomLookAndFeel laf;
    Noting top, middle, leaf, plain;
    top.addAndMakeVisible (middle);
    middle.addAndMakeVisible (leaf);
    top.addAndMakeVisible (plain);
    // Set on top and on leaf only. Middle and plain inherit it from top, while leaf would keep its
    // own if just the root were cleared.
    top.setLookAndFeel (&laf);
    leaf.setLookAndFeel (&laf);
    // Setting a look and feel sends a notice as well, so the count is taken after the setup.
    const auto before = leaf.notices;

    qs::gui::clearLookAndFeelRecursively (&top);
    for (auto* c : {&top, &middle, &leaf, &plain})
        EXPECT_NE (&c->getLookAndFeel(), &laf);
    EXPECT_GT (leaf.notices, before);
    // A null root is accepted and does nothing.
    qs::gui::clearLookAndFeelRecursively (nullptr);
}

TEST (PanelBase, GroupHookIdsAreNeverReused)
{
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    const auto first = controller.addGroupHook ({"pre"}, {}, {}, {});
    controller.removeGroupHook (first);
    // The same groups are hooked again after the removal, yet the id moves on, so an old id held
    // somewhere cannot address the new hook.
    const auto second = controller.addGroupHook ({"pre"}, {}, {}, {});
    EXPECT_EQ (first, 1);
    EXPECT_GT (second, first);
}
} // namespace
