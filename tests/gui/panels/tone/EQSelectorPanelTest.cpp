// The EQ selector over the product tree, hosting the framework's stand-in panels.
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/GraphicEQ.h"
#include "dsp/dynamics_eq/ParametricEQ.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/tone/EQSelectorComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using qs::gui::EQSelectorComponent;

// Counts the inner panels' calls, so that the test sees which one the selector drives.
struct CountingPanel : qs::gui::RandomizableEffectComponent
{
    void randomise() override { ++randomised; }
    void refreshFromParameters() override { ++refreshed; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }
    int randomised = 0, refreshed = 0;
};

// Members are declared in the order they depend on each other: the controller takes the manager,
// and the selector takes the look-and-feel, the tree and both EQs. The selector stands last, so it
// is destroyed first, while what it was given still exists. Keep it last when adding members.
struct Rig
{
    explicit Rig (float eq1Mode = 0.0f)
    {
        // Written before the panels are created, so a stored mode is already in the tree when
        // createEqPanels runs. AStoredModeShowsItsPanelAtCreation depends on this order.
        holder.setValue ("eq1Mode", eq1Mode);
        qs::core::EffectContext context;
        context.parameters = &holder.tree();
        context.randomizationManager = &manager;
        context.randomizationController = &controller;
        selector.setGroupName ("tone");
        // The factory ignores its arguments and returns a CountingPanel for either EQ, which is
        // what inner() relies on for its cast.
        selector.createEqPanels (context, "eq1", "geq1", "peq1", &graphic, &parametric,
                                 [] (int, qsCustomLookAndFeel*, const juce::String&, qs::dsp::EffectBase*)
                                 { return std::make_unique<CountingPanel>(); });
        selector.applyTextBoxStyle();
        selector.attach (&manager, &controller);
    }

    // Any mode other than 0 gives the parametric panel. The panels must exist and be
    // CountingPanels, since the result of the cast is dereferenced without a check.
    CountingPanel& inner (int mode)
    {
        return *dynamic_cast<CountingPanel*> (mode == 0 ? selector.getGraphicPanel()
                                                        : selector.getParametricPanel());
    }
    // The raw value is in the parameter's own range, not 0 to 1, so a choice parameter reads as
    // its index.
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }

    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    qs::dsp::GraphicEQ graphic;
    qs::dsp::ParametricEQ parametric;
    EQSelectorComponent selector{&laf};
};

TEST (EQSelector, TheModeSwapsTheInnerPanel)
{
    Rig rig;
    auto& s = rig.selector;
    EXPECT_EQ (s.getMode(), 0);
    EXPECT_TRUE (s.getGraphicPanel()->isVisible());
    EXPECT_FALSE (s.getParametricPanel()->isVisible());

    // A pick in the box, then a change from the host (a preset, a snapshot).
    s.modeBox.setSelectedId (2, juce::sendNotificationSync);
    // A JUCE combo box keeps id 0 for "nothing selected", so the item ids are one above the mode:
    // id 2 is mode 1. The synchronous notification has written the parameter by the time
    // setSelectedId returns, so no messages are pumped here.
    EXPECT_EQ (rig.value ("eq1Mode"), 1.0f);
    EXPECT_EQ (s.getMode(), 1);
    EXPECT_FALSE (s.getGraphicPanel()->isVisible());
    EXPECT_TRUE (s.getParametricPanel()->isVisible());
    rig.holder.tree().getParameter ("eq1Mode")->setValueNotifyingHost (0.0f);
    // Unlike the pick in the box, a change from the host side is given time on the message loop
    // before the visible panel is checked.
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return s.getGraphicPanel()->isVisible(); }));
    EXPECT_FALSE (s.getParametricPanel()->isVisible());

    // Randomise drives the shown panel only, and never changes the mode or the switch.
    s.randomise();
    s.randomise();
    EXPECT_EQ (rig.inner (0).randomised, 2);
    EXPECT_EQ (rig.inner (1).randomised, 0);
    for (int i = 0; i < 8; ++i)
        rig.controller.randomize ({"global"}, 1.0f);
    qs::test::pumpMessagesFor (10);
    EXPECT_EQ (rig.value ("eq1Mode"), 0.0f);
}

TEST (EQSelector, AStoredModeShowsItsPanelAtCreation)
{
    Rig rig (1.0f);
    EXPECT_EQ (rig.selector.getMode(), 1);
    // No messages are pumped in this test, so the box and the visible panel must already be right
    // when the constructor returns.
    EXPECT_EQ (rig.selector.modeBox.getSelectedId(), 2);
    EXPECT_TRUE (rig.selector.getParametricPanel()->isVisible());
    EXPECT_FALSE (rig.selector.getGraphicPanel()->isVisible());
}

// Initialize (the editor's refresh) switches the EQ off and shows it off; the mode stays and only
// the shown panel is reset.
TEST (EQSelector, ARefreshTurnsTheEqOffAndShowsItOff)
{
    Rig rig;
    auto& s = rig.selector;
    s.setSize (EQSelectorComponent::designWidth, EQSelectorComponent::designHeight);
    s.modeBox.setSelectedId (2, juce::sendNotificationSync);
    s.enableButton.setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (rig.value ("eq1Enabled"), 1.0f);
    EXPECT_FALSE (EQSelectorComponent::isMarkedOff (*s.getParametricPanel()));
    // Taken while the EQ is on, as the reference for the veil check at the end.
    const auto on = qs::test::renderComponent (s);

    s.refreshFromParameters();
    EXPECT_EQ (rig.value ("eq1Enabled"), 0.0f);
    EXPECT_FALSE (s.enableButton.getToggleState());
    EXPECT_EQ (rig.value ("eq1Mode"), 1.0f);
    EXPECT_EQ (rig.inner (1).refreshed, 1);
    EXPECT_EQ (rig.inner (0).refreshed, 0);
    // Both panels must be marked off, although the refresh reached the shown one alone; a later
    // mode change would otherwise bring up a panel that looks switched on.
    for (int mode : {0, 1})
        EXPECT_TRUE (
            EQSelectorComponent::isMarkedOff (mode == 0 ? *s.getGraphicPanel() : *s.getParametricPanel()));

    // The veil covers the shown panel.
    const auto off = qs::test::renderComponent (s);
    // The bounds are in the parent's coordinates, which suits a pixel lookup in the selector's
    // picture. The panel paints plain orange both times, so a difference at its centre comes from
    // what lies over it.
    const auto inside = s.getParametricPanel()->getBounds().getCentre();
    EXPECT_GT (
        qs::test::colourDifference (on.getPixelAt (inside.x, inside.y), off.getPixelAt (inside.x, inside.y)),
        8);
}

TEST (EQSelector, GroupsAndTheModeBoxPlace)
{
    Rig rig;
    auto& s = rig.selector;
    EXPECT_EQ (s.getRandomisationGroups(), juce::StringArray ({"eq1", "tone"}));
    EXPECT_EQ (s.enableButton.getGroupKeys(), juce::StringArray ({"global", "tone"}));
    EXPECT_EQ (s.enableButton.getButtonText(), "EQ");
    EXPECT_EQ (qs::gui::makeToneSectionIds ("global", "geq2"),
               juce::StringArray ({"global", "geq2", "tone"}));

    // The box grows with its longest item and sits left of the "EQ" title, at both scales.
    for (const float scale : {1.0f, 2.0f})
    {
        rig.laf.uiScale = scale;
        // The fonts are dropped after the scale changes and before setSize, because the layout
        // that setSize triggers measures text.
        rig.laf.invalidateFonts();
        s.setSize ((int)(scale * EQSelectorComponent::designWidth),
                   (int)(scale * EQSelectorComponent::designHeight));
        const auto font = rig.laf.getScaledFont();
        // The text width is rounded up and 44 scaled pixels are added, which makes 44 at scale 1
        // and 88 at scale 2.
        EXPECT_EQ (s.modeBox.getWidth(),
                   (int)std::ceil (font.getStringWidthFloat ("parametric")) + (int)(44 * scale));
        const auto title = rig.laf.getTitleBounds (s.frame);
        EXPECT_LT (s.modeBox.getRight(), title.getX()) << scale;
        EXPECT_FALSE (s.modeBox.getBounds().intersects (title)) << scale;
    }
}

TEST (EQSelector, BeforeCreationNothingActs)
{
    qsCustomLookAndFeel laf;
    EQSelectorComponent selector (&laf);
    selector.randomise();
    selector.refreshFromParameters();
    // The box still accepts the pick, but without panels the mode stays 0 and no panel counts as
    // shown.
    selector.modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (selector.panelsCreated());
    EXPECT_EQ (selector.getMode(), 0);
    EXPECT_EQ (selector.getShownPanel(), nullptr);
}
} // namespace
