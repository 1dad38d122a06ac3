// The reverb panel bound to the product layout, driven as a user drives it.
#include <gtest/gtest.h>

#include <map>

#include "dsp/modulation_space/Reverb.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/modulation_space/ReverbComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using qs::gui::ReverbComponent;

// The members are built in the order declared and destroyed in reverse. The tree therefore exists
// before the reverb and the panel are given its address, and the panel goes before the manager,
// controller and look and feel it was handed.
struct ReverbRig
{
    ReverbRig()
    {
        reverb.setState (&holder.tree(), "reverb");
        reverb.prepare (48000.0, 256);
        panel.setGroupName ("post");
        missing = panel.attachToState (&reverb, &holder.tree(), "reverb");
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
    }

    // Reads the value in the parameter's own range, not as 0 to 1. The id must exist in the
    // layout, because the pointer is dereferenced directly.
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }

    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    qs::dsp::Reverb reverb;
    ReverbComponent panel{&laf};
    juce::StringArray missing;
};

// The setting lives in a singleton that outlasts a test, so the destructor puts the old value
// back, also when a failed assertion leaves the test early.
struct ScopedSignalLevels
{
    explicit ScopedSignalLevels (bool on) { qs::SettingsManager::getInstance().setDisplaySignalLevels (on); }
    ~ScopedSignalLevels() { qs::SettingsManager::getInstance().setDisplaySignalLevels (before); }
    // This initialiser runs before the constructor's body, so it catches the setting as it was
    // before the change.
    const bool before = qs::SettingsManager::getInstance().getDisplaySignalLevels();
};
} // namespace

TEST (ReverbPanel, NoRandomizeNorInitializeEverFlipsSpillover)
{
    ReverbRig rig;
    EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    auto& p = rig.panel;
    // A synchronous notification runs the listeners before the call returns, so the parameter can
    // be read at once without pumping messages.
    p.spilloverButton.setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (rig.value ("reverbSpillover"), 1.0f);

    const juce::String knobs[] = {"reverbRoomSize", "reverbDamping", "reverbWidth",
                                  "reverbMix",      "reverbFilterQ", "reverbHPFFreq"};
    // One round may by chance land on a default, so each flag stays set once its knob has been
    // seen more than 1e-3 away from it. The default is stored as 0 to 1 and is converted before it
    // is compared.
    std::map<juce::String, bool> moved;
    bool enableMoved = false;
    for (int i = 0; i < 16; ++i)
    {
        rig.controller.randomize ({"global"}, 1.0f);
        qs::test::pumpMessagesFor (2);
        for (const auto& id : knobs)
            moved[id] =
                moved[id] || std::abs (rig.value (id) -
                                       rig.holder.tree().getParameter (id)->convertFrom0to1 (
                                           rig.holder.tree().getParameter (id)->getDefaultValue())) > 1e-3f;
        enableMoved = enableMoved || rig.value ("reverbEnabled") != 0.0f;
        EXPECT_EQ (rig.value ("reverbSpillover"), 1.0f) << "global Randomize " << i;
    }
    for (const auto& id : knobs)
        EXPECT_TRUE (moved[id]) << id << " never randomised";
    EXPECT_TRUE (enableMoved);

    // The panel's own key and the global key initialise everything else.
    p.randomise();
    // The randomise just before moves values off their defaults, so the numbers expected below
    // show that the initialise did the work.
    rig.controller.initialize ({"global"});
    qs::test::pumpMessagesFor (2);
    EXPECT_EQ (rig.value ("reverbSpillover"), 1.0f);
    EXPECT_FLOAT_EQ (rig.value ("reverbRoomSize"), 0.5f);
    EXPECT_FLOAT_EQ (rig.value ("reverbMix"), 0.3f);
    EXPECT_EQ (rig.value ("reverbEnabled"), 0.0f);

    // The panel's reset (Initialize of its page) likewise.
    p.sizeSlider.setValue (0.9, juce::sendNotificationSync);
    p.toneFilter.getQSlider().setValue (4.0, juce::sendNotificationSync);
    p.enableButton.setToggleState (true, juce::sendNotificationSync);
    // This call resets rather than rereads: size goes from 0.9 back to 0.5 and the filter's Q from
    // 4.0 to 0.707, while spillover keeps its 1.
    p.refreshFromParameters();
    EXPECT_FLOAT_EQ (rig.value ("reverbRoomSize"), 0.5f);
    EXPECT_NEAR (rig.value ("reverbFilterQ"), 0.707f, 1e-3f);
    EXPECT_EQ (rig.value ("reverbEnabled"), 0.0f);
    EXPECT_EQ (rig.value ("reverbSpillover"), 1.0f);
}

TEST (ReverbPanel, KeysAndFlagsFollowThePrefix)
{
    // The parts are built by hand instead of with ReverbRig, since the panel has to be looked at
    // before it is bound.
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsCustomLookAndFeel laf;
    qs::dsp::Reverb reverb;
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    // Declared last, so it goes first: its strip speaks to the manager as it leaves.
    ReverbComponent panel (&laf);
    // Unbound, the panel's key is its default id.
    EXPECT_EQ (panel.strip.groupKeys, juce::StringArray ("reverb"));
    EXPECT_EQ (panel.frame.getText(), "reverb");
    panel.attachToState (&reverb, &holder.tree(), "reverb");
    EXPECT_EQ (panel.strip.groupKeys, juce::StringArray ("reverb"));

    panel.attach (&manager, &controller);
    EXPECT_EQ (panel.toneFilter.filterDial.getRandomizationId(), "reverbHPFFreq");
    EXPECT_EQ (panel.getRandomisationGroups(), juce::StringArray ({"global", "reverb"}));

    // Clearing the range knob's flag takes it out of the reverb's own Randomize.
    manager.setRandomizable ("reverbHPFFreq", false);
    // Eight rounds make it very unlikely that a knob still being randomised would stay at its ends
    // by luck. The one dial covers both cutoffs under the HPF id, so clearing that flag has to
    // hold the LPF at 20000 as well.
    for (int i = 0; i < 8; ++i)
        panel.randomise();
    EXPECT_FLOAT_EQ (holder.tree().getRawParameterValue ("reverbHPFFreq")->load(), 20.0f);
    EXPECT_FLOAT_EQ (holder.tree().getRawParameterValue ("reverbLPFFreq")->load(), 20000.0f);
}

TEST (ReverbPanel, MetersReadMinusSixtyWhileOff)
{
    // Declared before the rig, so the levels are on while the panel is built and are restored
    // after it is gone.
    const ScopedSignalLevels levels (true);
    ReverbRig rig;
    // A peak of 0.5 is about -6 dB. Both meters would show that if the peaks were read while the
    // reverb is off, so -60 proves that the enabled flag wins.
    rig.reverb.inputPeak = 0.5f;
    rig.reverb.outputPeak = 0.5f;
    rig.reverb.enableFade.enabled.store (false);
    rig.panel.timerCallback();
    EXPECT_TRUE (rig.panel.inputMeter.isVisible());
    EXPECT_FLOAT_EQ (rig.panel.inputMeter.getLevelDb(), -60.0f);
    EXPECT_FLOAT_EQ (rig.panel.outputMeter.getLevelDb(), -60.0f);
    EXPECT_TRUE (rig.reverb.meteringEnabled.load());
}
