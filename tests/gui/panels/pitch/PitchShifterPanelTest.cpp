// The pitch shifter's panel and its engine panels over a real processor: the advanced panel as a
// user opens it, the reset of the settings only the advanced panel shows, and the geometry.
#include <gtest/gtest.h>

#include "dsp/pitch/PitchShifter.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/pitch/PitchShifterAdvancedPanel.h"
#include "gui/panels/pitch/PitchShifterComponent.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

namespace
{
using namespace qs::gui;
using qs::test::PanelCheckRig;

// Holds one panel at a time for a test. `rig` supplies the parameters, look and feel and services,
// `build()` stores the panel in `built` through its base class and hands out the concrete type,
// and the destructor takes things down in the opposite order.
class PitchShifterPanel : public ::testing::Test
{
protected:
    ~PitchShifterPanel() override
    {
        // `built` stays null in a test that makes its own panels and never calls `build()`.
        if (built != nullptr)
        {
            // The advanced panel's host is reached through the concrete type, and it is closed
            // while the panel that holds it still exists.
            if (auto* p = dynamic_cast<PitchShifterComponent*> (built.get()))
                p->getAdvanced().getHost().closeNow();
            PanelCheckRig::destroy (built);
        }
        // The parameters go back only after the panel is destroyed, so no panel reacts to the
        // reset.
        rig.resetParameters();
    }

    PitchShifterComponent& build (float scale = 1.0f)
    {
        // The reference returned below lasts only as long as `built` holds this panel, so another
        // call ends it. A panel of another type makes the reference cast throw instead of yielding
        // a null pointer.
        built = rig.build (*findPanelRow ("pitchShifter"), scale);
        return dynamic_cast<PitchShifterComponent&> (*built);
    }
    void set (const juce::String& id, float value)
    {
        // `value` is in the parameter's own units, while the host call takes 0 to 1, hence the
        // conversion. Pumping lets the panel's queued reactions run before the test reads
        // anything.
        auto* p = rig.parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        qs::test::pumpMessagesFor (5);
    }
    float value (const juce::String& id)
    {
        return rig.parameter (id)->convertFrom0to1 (rig.parameter (id)->getValue());
    }
    float defaultOf (const juce::String& id)
    {
        return rig.parameter (id)->convertFrom0to1 (rig.parameter (id)->getDefaultValue());
    }

    PanelCheckRig rig;
    // Declared after `rig`, so it is also destroyed before it.
    std::unique_ptr<RandomizableEffectComponent> built;
};

TEST_F (PitchShifterPanel, AdvancedPanelFollowsTheIconTheAlgorithmAndTheSwitch)
{
    auto& panel = build();
    juce::Component editor;
    editor.setSize (1400, 600);
    // The editor does not own the panel, which stays with the fixture; that is why the test takes
    // it out again at the end.
    editor.addAndMakeVisible (panel);
    panel.setTopLeftPosition (20, 20);
    const auto shown = [&]
    { return dynamic_cast<PitchShifterAdvancedPanel*> (panel.getAdvanced().getHost().getContent()); };

    // The advanced panel of every algorithm, for the gallery.
    for (const auto& [id, name] : {std::pair{1, "splice"}, std::pair{2, "smooth"}, std::pair{3, "peaks"}})
    {
        // Box ids count from 1 and the parameter from 0: id 3 and `psAlgorithm` 2 both mean
        // "peaks". The synchronous notification has the new algorithm in place before the button's
        // handler runs.
        panel.algorithmBox.setSelectedId (id, juce::sendNotificationSync);
        panel.advancedButton.onClick();
        ASSERT_NE (shown(), nullptr);
        qs::test::writeGalleryPng ("panels", qs::test::renderComponent (*shown()),
                                   juce::String ("pitchShifter-advanced-") + name + "@1x.png");
        // Closing at once matters here, since the next round's click would otherwise meet an open
        // panel and close it instead of opening one.
        panel.getAdvanced().getHost().closeNow();
    }

    // Closed: a change of algorithm opens nothing.
    panel.algorithmBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (shown(), nullptr);

    panel.advancedButton.onClick();
    // Kept across the click on the switch to show that the same panel object loses its dimming,
    // without being replaced.
    auto* first = shown();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTitle(), "smooth/advanced");
    EXPECT_TRUE (first->isDimmed()) << "the effect is off";
    // `triggerClick()` only posts the click, so the state is read after pumping; the direct
    // `onClick()` calls need no such wait.
    panel.enableButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (panel.enableButton.getToggleState());
    EXPECT_FALSE (first->isDimmed());

    // Automation of the algorithm replaces the open panel by the new algorithm's.
    set ("psAlgorithm", 2.0f);
    // `first` belongs to the replaced panel and must not be used from here on; `shown()` looks the
    // content up afresh on each call.
    ASSERT_NE (shown(), nullptr);
    EXPECT_EQ (shown()->getTitle(), "peaks/advanced");
    EXPECT_FALSE (panel.getAdvanced().getHost().isClosing());

    // A click closes it; a click during the close opens a new one at once.
    panel.advancedButton.onClick();
    EXPECT_TRUE (panel.getAdvanced().getHost().isClosing());
    panel.advancedButton.onClick();
    ASSERT_NE (shown(), nullptr);
    EXPECT_FALSE (panel.getAdvanced().getHost().isClosing());
    EXPECT_EQ (shown()->getTitle(), "peaks/advanced");

    panel.enableButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (shown()->isDimmed()) << "switching off veils the open panel too";
    panel.getAdvanced().getHost().closeNow();
    editor.removeChildComponent (&panel);
}

TEST_F (PitchShifterPanel, ResetAlsoReturnsTheAdvancedSettings)
{
    auto& panel = build();
    // The hidden ids are joined by six others, so one pass covers both kinds of setting.
    juce::StringArray ids = PitchShifterComponent::hiddenParameterIds();
    ids.addArray (
        {"psSemitones", "psAlgorithm", "psSmoothDelayDry", "psOctMinus2", "psOctBase", "psSmoothDry"});
    for (const auto& id : ids)
    {
        auto* p = rig.parameter (id);
        ASSERT_NE (p, nullptr) << id;
        // Moves each value to the end of its range farther from its default: a default of 0.8 goes
        // to 0, one of 0.5 or 0 goes to 1. No parameter can then pass merely because it never left
        // its default.
        p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    }
    qs::test::pumpMessagesFor (5);
    panel.resetControlsToDefaults();
    qs::test::pumpMessagesFor (5);
    for (const auto& id : ids)
        EXPECT_FLOAT_EQ (value (id), defaultOf (id)) << id;
}

TEST_F (PitchShifterPanel, LayoutAtScaleTwoIsTwiceScaleOne)
{
    // Bounds at scale 1. The entries pair with `controls` by index, so both arrays must keep the
    // same order.
    struct Expected
    {
        const char* name;
        juce::Rectangle<int> atOne;
    };
    for (const float scale : {1.0f, 2.0f})
    {
        auto& panel = build (scale);
        const Expected expected[] = {
            {"pitch", {0, 32, 60, 48}},        {"algorithm", {10, 82, 105, 22}},
            {"delay dry", {10, 106, 100, 22}}, {"-2 bar", {120, 40, 29, 90}},
            {"dry bar", {265, 40, 29, 90}},    {"advanced", {305, 105, 20, 20}},
        };
        const juce::Component* controls[] = {&panel.pitch,     &panel.algorithmBox, &panel.delayDry,
                                             &panel.octMinus2, &panel.dryBar,       &panel.advancedButton};
        EXPECT_EQ (panel.getBounds().getWidth(), (int)(335 * scale));
        // The knob is centred over the box by halving the scaled difference: 32 at 1, 65 at 2.
        EXPECT_EQ (panel.pitch.getX(), scale == 1.0f ? 32 : 65);
        for (size_t i = 0; i < std::size (expected); ++i)
        {
            auto r = expected[i].atOne;
            // The knob's x does not double exactly (65, not 64), so its real x, checked above, is
            // put in and the comparison below covers only its y and size. The other controls scale
            // fully: "advanced" at 305, 105 with size 20 is expected at 610, 210 with size 40.
            if (controls[i] == &panel.pitch)
                r.setX (panel.pitch.getX());
            EXPECT_EQ (controls[i]->getBounds(),
                       juce::Rectangle<int> (controls[i] == &panel.pitch ? r.getX() : (int)(r.getX() * scale),
                                             (int)(r.getY() * scale), (int)(r.getWidth() * scale),
                                             (int)(r.getHeight() * scale)))
                << expected[i].name << " at " << scale;
        }
        // Each scale gets a newly built panel, so the old one goes before the next round.
        PanelCheckRig::destroy (built);
    }
}

TEST_F (PitchShifterPanel, EnginePanelsAtScaleTwoAndTheLatencyKnobTakesNoModulation)
{
    auto& laf = rig.lookAndFeel (2.0f);
    auto services = rig.context (2.0f).services;
    PitchShifterAdvancedPanel advanced (&laf);
    advanced.attachToState (dynamic_cast<qs::dsp::PitchShifter*> (services.effectAt ("pitchShifter")),
                            services.parameters, 2);
    advanced.attachRandomisation (services.randomizationManager, services.randomizationController, "pre");

    auto& peaks = advanced.peaksPanel;
    // `setSize()` runs the layout before it returns, so the bounds can be read straight away.
    peaks.setSize (600, 200);
    int x = 0;
    for (auto* knob : {&peaks.latency, &peaks.timbre, &peaks.tonality, &peaks.transientReset})
    {
        EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (x, 0, 120, 120));
        // A knob of 120 plus a gap of 10 puts the four at 0, 130, 260 and 390.
        x += 130;
        EXPECT_EQ (knob->getTextBoxWidth(), 140);
        // A property that was never set reads as false, so the latency knob passes whether the
        // mark is false or absent.
        EXPECT_EQ ((bool)knob->getProperties()["modulationSupported"], knob != &peaks.latency);
    }
    auto& smooth = advanced.smoothPanel;
    smooth.setSize (700, 200);
    EXPECT_EQ (smooth.splitComputation.getY(), 130);
    EXPECT_EQ (smooth.formantCompensate.getBounds(), juce::Rectangle<int> (210, 130, 200, 44));
    EXPECT_TRUE ((bool)smooth.block.getProperties()["modulationSupported"]);

    // A prefix the tree does not know leaves the controls unbound.
    qs::gui::pitchshift::PeaksPanel stray (&laf);
    EXPECT_EQ (stray.attachToState (*services.parameters, "nope").size(), 4);
    EXPECT_TRUE (stray.getControlBinding().getBoundIds().isEmpty());
}
} // namespace
