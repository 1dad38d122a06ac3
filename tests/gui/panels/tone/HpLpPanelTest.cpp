// The high-pass/low-pass filter panel bound to the product layout, driven as a user drives it.
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/HpLpFilter.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/tone/HpLpComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using qs::gui::HpLpComponent;

// Members are destroyed in reverse order, so the panel goes before the tree, filter, look-and-feel
// and controller whose addresses it was given. Keep it declared below them.
struct FilterRig
{
    FilterRig (const juce::String& prefix, const juce::String& group)
    {
        panel.setGroupName (group);
        // The returned list is kept so that a test can check it is empty and print its entries if
        // it is not.
        missing = panel.attachToState (&filter, &holder.tree(), prefix);
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
    }

    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    qs::dsp::HpLpFilter filter;
    HpLpComponent panel{&laf};
    juce::StringArray missing;
};

struct ScopedSignalLevels
{
    explicit ScopedSignalLevels (bool on) { qs::SettingsManager::getInstance().setDisplaySignalLevels (on); }
    ~ScopedSignalLevels() { qs::SettingsManager::getInstance().setDisplaySignalLevels (before); }
    // This initialiser runs before the constructor body, so it reads the old setting before the
    // body overwrites it. The setting sits in a singleton that outlives the test, hence the
    // restore in the destructor.
    const bool before = qs::SettingsManager::getInstance().getDisplaySignalLevels();
};
} // namespace

TEST (HpLpPanel, GroupsFollowThePrefixAndKeepTheSwitchOutOfTheFiltersKey)
{
    struct Case
    {
        const char* prefix;
        const char* group;
        juce::StringArray panelGroups, controlGroups, switchGroups;
    };
    // The dial and the gain slider carry the panel's groups plus "effects". With neither prefix
    // nor group name the filter's key falls back to "filter".
    const Case cases[] = {
        {"flt1",
         "tone",
         {"global", "flt1", "tone"},
         {"global", "effects", "flt1", "tone"},
         {"global", "tone"}},
        {"flt3",
         "input",
         {"global", "flt3", "input"},
         {"global", "effects", "flt3", "input"},
         {"global", "input"}},
        {"", "", {"global", "filter"}, {"global", "effects", "filter"}, {"global"}},
    };
    for (const auto& c : cases)
    {
        FilterRig rig (c.prefix, c.group);
        EXPECT_EQ (rig.panel.getRandomisationGroups(), c.panelGroups) << c.prefix;
        EXPECT_EQ (rig.panel.strip.groupKeys,
                   juce::StringArray (juce::String (c.prefix).isEmpty() ? "filter" : c.prefix));
        if (juce::String (c.prefix).isEmpty())
            continue;
        EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
        EXPECT_EQ (rig.panel.filterControl.filterDial.groups, c.controlGroups) << c.prefix;
        // The cast goes through a pointer, so a slider of another type gives null and the
        // assertion ends the test before the dereference.
        auto* gain = dynamic_cast<qsRandomizableSlider*> (&rig.panel.filterControl.getGainSlider());
        ASSERT_NE (gain, nullptr);
        EXPECT_EQ (gain->groups, c.controlGroups) << c.prefix;
        EXPECT_EQ (rig.panel.enableButton.groups, c.switchGroups) << c.prefix;
    }
}

TEST (HpLpPanel, InitialiseBringsTheMidBandBackAndStripActionsDipTheFilter)
{
    FilterRig rig ("flt2", "tone");
    auto& tree = rig.holder.tree();
    const auto value = [&tree] (const char* id) { return tree.getRawParameterValue (id)->load(); };
    // Synchronous notification lets the parameters be read straight away without pumping messages.
    // The two assertions prove the edits landed, so the 1000 Hz and 0 dB seen later can only come
    // from the strip's action.
    rig.panel.filterControl.filterDial.setMidValue (4000.0, 3);
    rig.panel.filterControl.getGainSlider().setValue (9.0, juce::sendNotificationSync);
    rig.panel.enableButton.setToggleState (true, juce::sendNotificationSync);
    ASSERT_NEAR (value ("flt2MidFreq"), 4000.0f, 1.0f);
    ASSERT_NEAR (value ("flt2MidGain"), 9.0f, 1e-3f);

    rig.panel.strip.initializeClicked();
    // The exchange reads the fade request and clears it in one step.
    EXPECT_TRUE (rig.filter.enableFade.restartRequested.exchange (false)) << "the action fades the filter";
    EXPECT_NEAR (value ("flt2MidFreq"), 1000.0f, 1.0f);
    EXPECT_NEAR (value ("flt2MidGain"), 0.0f, 1e-3f);
    EXPECT_EQ (value ("flt2Enabled"), 1.0f) << "the strip leaves the switch alone";

    // This call, unlike the strip's action, takes the switch from 1 back to 0, so the check for 1
    // has to come before it.
    rig.panel.refreshFromParameters();
    EXPECT_EQ (value ("flt2Enabled"), 0.0f);
}

TEST (HpLpPanel, MetersShowThePeaksOnlyWhileTheFilterIsOn)
{
    FilterRig rig ("flt0", "pre");
    const ScopedSignalLevels levels (true);
    // A peak of 0.5 is 20 * log10(0.5) = -6.02 dB. A peak of zero reads -100 dB while the filter
    // is on, which differs from the -60 dB shown when it is off.
    rig.filter.inputPeak = 0.5f;
    rig.filter.outputPeak = 0.0f;
    rig.filter.enableFade.enabled.store (true);
    // The meters smooth a fall, so each reading settles over a few ticks.
    for (int i = 0; i < 60; ++i)
        rig.panel.timerCallback();
    EXPECT_NEAR (rig.panel.inputMeter.getLevelDb(), -6.02f, 0.05f);
    EXPECT_NEAR (rig.panel.outputMeter.getLevelDb(), -100.0f, 0.5f) << "silent but on";
    // The peaks stay as they were, so the input meter's fall from -6.02 to -60 dB comes from the
    // switch alone.
    rig.filter.enableFade.enabled.store (false);
    for (int i = 0; i < 60; ++i)
        rig.panel.timerCallback();
    EXPECT_NEAR (rig.panel.inputMeter.getLevelDb(), -60.0f, 0.05f);
    EXPECT_TRUE (rig.panel.inputMeter.isVisible());

    // Hiding takes a single tick, and the same tick tells the filter to stop metering. The guard
    // above still restores the earlier setting at the end.
    qs::SettingsManager::getInstance().setDisplaySignalLevels (false);
    rig.panel.timerCallback();
    EXPECT_FALSE (rig.panel.inputMeter.isVisible());
    EXPECT_FALSE (rig.filter.meteringEnabled.load());
}
