// The cabinet simulator panel and its advanced EQ over the product layout.
#include <gtest/gtest.h>

#include "dsp/modulation_space/CabSimulator2.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/modulation_space/CabSimulator2AdvancedPanel.h"
#include "gui/panels/modulation_space/CabSimulator2Component.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

#include <algorithm>

namespace
{
// A click as the message loop delivers it.
void press (juce::Button& button)
{
    // triggerClick only posts the click, so the button's handler has not run until the messages
    // are pumped.
    button.triggerClick();
    qs::test::pumpMessagesFor (10);
}

using qs::gui::CabSimulator2AdvancedPanel;
using qs::gui::CabSimulator2Component;

// A cabinet panel bound to a real effect and the full parameter layout, inside an editor large
// enough to hold the advanced panel beside it, which is 1440 wide at scale 2.
struct Rig
{
    explicit Rig (float scale = 1.0f)
    {
        // The panel member already exists here, so the scale is set before it is attached and
        // shown, and the fonts are invalidated to follow it.
        laf.uiScale = scale;
        laf.invalidateFonts();
        effect.setState (&holder.tree());
        effect.prepare (48000.0, 256);
        panel.setGroupName ("tone");
        // Keeps what the panel could not bind, so that a test can assert it is empty and print the
        // names if it is not.
        missing = panel.attachToState (&effect, &holder.tree());
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
        editor.setSize (3000, 1200);
        editor.addAndMakeVisible (panel);
        // The advanced panel lines up with this panel's bottom edge and can be taller than it, so
        // the panel needs free space above.
        panel.setTopLeftPosition (10, 300);
    }
    ~Rig()
    {
        // The advanced panel is a child of the editor, not of the cabinet panel. It is closed
        // without its fade while the editor and the panel both still exist.
        panel.getAdvancedHost().closeNow();
        editor.removeChildComponent (&panel);
    }

    // The id must exist in the layout, because the pointer is dereferenced unchecked.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *holder.tree().getParameter (id);
    }
    // Normalised values in the order of parameterIds(), so the same index means the same parameter
    // in two snapshots.
    std::vector<float> advancedValues()
    {
        std::vector<float> values;
        for (const auto& id : CabSimulator2AdvancedPanel::parameterIds())
            values.push_back (parameter (id).getValue());
        return values;
    }
    // Pumps afterwards so that whatever follows the parameter through the message loop has caught
    // up on return.
    void switchOn (bool on)
    {
        parameter ("cabEnabled").setValueNotifyingHost (on ? 1.0f : 0.0f);
        qs::test::pumpMessagesFor (20);
    }

    // Members are destroyed in reverse order, so the panel goes before the editor, effect, look
    // and feel, controller and tree it points to. Keep the panel declared after them.
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    qs::dsp::CabSimulator2 effect;
    juce::Component editor;
    CabSimulator2Component panel{&laf};
    juce::StringArray missing;
};
} // namespace

TEST (CabinetPanel, TheAdvancedIdentifiersAreListedOnceAndExist)
{
    Rig rig;
    EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    const auto& ids = CabSimulator2AdvancedPanel::parameterIds();
    EXPECT_EQ (ids.front(), "cabLowShelfFreq");
    // Three ids per band, low shelf first: index 3 opens the first peak, and 29 = 9 * 3 + 2 is the
    // last id of the ninth.
    EXPECT_EQ (ids[3], "cabPeak1Freq");
    EXPECT_EQ (ids[29], "cabPeak9Q");
    EXPECT_EQ (ids.back(), "cabHighShelfQ");
    for (const auto& id : ids)
    {
        EXPECT_NE (rig.holder.tree().getParameter (id), nullptr) << id;
        // The advanced panel has not been opened, so attaching the cabinet panel alone must have
        // registered these.
        EXPECT_TRUE (rig.controller.extraParameterIds.contains (id)) << id;
    }
    // A second attach (a page rebuilt) lists them no second time.
    rig.panel.attach (&rig.manager, &rig.controller);
    // 11 bands of 3 parameters.
    EXPECT_EQ (rig.controller.extraParameterIds.size(), 33);
    // Excluding one id must drop only that id from the collected list, not its whole band.
    rig.manager.setRandomizable ("cabPeak4Gain", false);
    const auto collected = rig.controller.collectRandomizableParameterIds();
    EXPECT_TRUE (collected.contains ("cabPeak4Freq"));
    EXPECT_FALSE (collected.contains ("cabPeak4Gain"));
}

TEST (CabinetPanel, StripRandomiseReachesTheAdvancedParametersThroughTheHook)
{
    Rig rig;
    // The simulator is still off in a fresh rig, so the strip's changes below apply without a fade
    // to wait for.
    const auto before = rig.advancedValues();
    const auto enabled = rig.parameter ("cabEnabled").getValue();
    rig.manager.setRandomizable ("cabPeak2Q", false);
    // A fixed seed: a free one lands a stepped value on its old step now and then.
    rig.controller.fixedSeed = 7;
    rig.panel.strip.setScope (0);
    rig.panel.strip.randomizeClicked (0.0f);
    qs::test::pumpMessagesFor (10);
    EXPECT_EQ (rig.advancedValues(), before) << "an amount of 0 changes nothing";

    // A roll may land a stepped value where it was: a parameter counts once it moved in any roll.
    std::vector<bool> movedOnce (before.size(), false);
    for (int roll = 0; roll < 5; ++roll)
    {
        rig.panel.strip.randomizeClicked (1.0f);
        qs::test::pumpMessagesFor (10);
        const auto after = rig.advancedValues();
        for (size_t i = 0; i < after.size(); ++i)
            movedOnce[i] = movedOnce[i] || after[i] != before[i];
    }
    // 33 parameters less the excluded cabPeak2Q.
    EXPECT_EQ (std::count (movedOnce.begin(), movedOnce.end(), true), 32);
    EXPECT_EQ (rig.parameter ("cabPeak2Q").getValue(), rig.parameter ("cabPeak2Q").getDefaultValue());
    // The strip must not switch the simulator on or off while randomising its sound.
    EXPECT_EQ (rig.parameter ("cabEnabled").getValue(), enabled);

    // A global Initialize resets them though the advanced panel never opened.
    rig.controller.initialize ({"global"});
    qs::test::pumpMessagesFor (10);
    for (const auto& id : CabSimulator2AdvancedPanel::parameterIds())
        EXPECT_EQ (rig.parameter (id).getValue(), rig.parameter (id).getDefaultValue()) << id;
}

// With the simulator on, a strip click only stores its change in the effect's transition; the
// change is applied later, from the transition's async callback.
TEST (CabinetPanel, StripActionsWaitForTheTransitionFade)
{
    Rig rig;
    rig.switchOn (true);
    // Seeded: a random draw may land on the default and look like no change.
    rig.controller.fixedSeed = 1;
    auto& hpFreq = rig.parameter ("cabHPFreq");
    const auto before = hpFreq.getValue();
    rig.panel.strip.setScope (0);
    rig.panel.strip.randomizeClicked (1.0f);
    EXPECT_TRUE (rig.effect.transition.isActive());
    EXPECT_EQ (hpFreq.getValue(), before) << "nothing changes before the output is silent";

    // A second press while the first is pending is dropped.
    rig.panel.strip.initializeClicked();
    // The stored change is still the randomise. Had Initialize replaced it, the value would stay
    // at its default and the inequality below would fail.
    ASSERT_TRUE (static_cast<bool> (rig.effect.transition.change));

    // The fade runs the change in silence on the message thread.
    rig.effect.transition.handleAsyncUpdate();
    EXPECT_NE (hpFreq.getValue(), before);
    rig.effect.transition.finishNow();
    EXPECT_FALSE (rig.effect.transition.isActive());

    // Switched off, the simulator processes nothing and its fade would never run: at once.
    rig.switchOn (false);
    rig.panel.strip.initializeClicked();
    qs::test::pumpMessagesFor (10);
    EXPECT_FALSE (rig.effect.transition.isActive());
    EXPECT_EQ (hpFreq.getValue(), hpFreq.getDefaultValue());
}

// The advanced panel is never opened here, so its two parameters have no dials and the refresh has
// to reset them directly.
TEST (CabinetPanel, RefreshResetsControlsAndTheAdvancedParameters)
{
    Rig rig;
    for (const auto& id :
         {juce::String ("cabHPFreq"), juce::String ("cabLPCascade"), juce::String ("cabPeak5Gain"),
          juce::String ("cabHighShelfQ"), juce::String ("cabEnabled")})
        rig.parameter (id).setValueNotifyingHost (0.95f);
    // Lets the controls take up the changed values first, so the refresh starts from controls that
    // are off their defaults.
    qs::test::pumpMessagesFor (20);
    rig.panel.refreshFromParameters();
    qs::test::pumpMessagesFor (20);
    for (const auto& id :
         {juce::String ("cabHPFreq"), juce::String ("cabLPCascade"), juce::String ("cabPeak5Gain"),
          juce::String ("cabHighShelfQ"), juce::String ("cabEnabled")})
        EXPECT_NEAR (rig.parameter (id).getValue(), rig.parameter (id).getDefaultValue(), 1.0e-3f) << id;
}

TEST (CabinetAdvancedPanel, OpensClosesAndReopensAtItsSize)
{
    for (const float scale : {1.0f, 2.0f})
    {
        Rig rig (scale);
        auto& p = rig.panel;
        press (p.gearButton);
        auto* advanced = p.getAdvancedPanel();
        ASSERT_NE (advanced, nullptr);
        // The height is chosen per scale because it does not grow in proportion, unlike the width.
        const juce::Rectangle<int> size (0, 0, (int)(720 * scale), scale > 1.5f ? 469 : 247);
        EXPECT_EQ (advanced->getLocalBounds(), size);
        EXPECT_EQ (advanced->getParentComponent(), &rig.editor);
        EXPECT_EQ (advanced->getX(), p.getRight()) << "beside the cabinet panel";
        EXPECT_EQ (advanced->getBottom(), p.getBottom());
        EXPECT_TRUE (advanced->isDimmed()) << "the simulator is off";

        press (p.gearButton);
        EXPECT_TRUE (p.getAdvancedHost().isClosing());
        // Pressed again while it fades out: the old one closes at once and a new one opens.
        press (p.gearButton);
        ASSERT_NE (p.getAdvancedPanel(), nullptr);
        EXPECT_NE (p.getAdvancedPanel(), advanced);
        EXPECT_FALSE (p.getAdvancedHost().isClosing());
        EXPECT_EQ (p.getAdvancedPanel()->getLocalBounds(), size);

        // Covers both ways to the right dimming: an open panel follows the switch, and one opened
        // later reads the state as it is created.
        rig.switchOn (true);
        EXPECT_FALSE (p.getAdvancedPanel()->isDimmed());
        p.getAdvancedHost().closeNow();
        press (p.gearButton);
        EXPECT_EQ (p.getAdvancedPanel()->getLocalBounds(), size);
        EXPECT_FALSE (p.getAdvancedPanel()->isDimmed());
    }
}

TEST (CabinetAdvancedPanel, DialsBindRegisterAndReset)
{
    Rig rig;
    press (rig.panel.gearButton);
    auto* advanced = rig.panel.getAdvancedPanel();
    ASSERT_NE (advanced, nullptr);
    // Dials share the order of the parameter ids: 4 = 1 * 3 + 1 is the second dial of the first
    // peak.
    EXPECT_EQ (advanced->dials[4].getName(), "P1 Gain");
    EXPECT_EQ (advanced->dials[4].getParameterId(), "cabPeak1Gain");
    EXPECT_EQ (advanced->dials[4].groups, CabSimulator2AdvancedPanel::groups());
    EXPECT_EQ (advanced->dials[32].getName(), "HS Q");
    // The synchronous notification writes the parameter before the next line. The raw value is in
    // the parameter's own units, whereas getValue() is normalised to 0..1.
    advanced->dials[4].setValue (7.5, juce::sendNotificationSync);
    EXPECT_NEAR (rig.holder.tree().getRawParameterValue ("cabPeak1Gain")->load(), 7.5f, 0.01f);

    advanced->strip.setScope (0);
    advanced->strip.initializeClicked();
    qs::test::pumpMessagesFor (10);
    EXPECT_FLOAT_EQ (rig.parameter ("cabPeak1Gain").getValue(),
                     rig.parameter ("cabPeak1Gain").getDefaultValue());
    // Its strip leaves the cabinet panel's own controls alone.
    rig.parameter ("cabVolume").setValueNotifyingHost (0.9f);
    advanced->strip.randomizeClicked (1.0f);
    qs::test::pumpMessagesFor (10);
    EXPECT_FLOAT_EQ (rig.parameter ("cabVolume").getValue(), 0.9f);
}
