// The phaser, tremolo and wah panels bound to the product layout, driven as a user drives them.
#include <gtest/gtest.h>

#include "dsp/modulation_space/Phaser.h"
#include "dsp/modulation_space/Tremolo.h"
#include "dsp/modulation_space/Wah.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/modulation_space/PhaserComponent.h"
#include "gui/panels/modulation_space/TremoloComponent.h"
#include "gui/panels/modulation_space/WahComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/SettingsManager.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using qs::gui::PhaserComponent;
using qs::gui::TremoloComponent;
using qs::gui::WahComponent;

// The product tree with the randomisation services of one processor.
struct Services
{
    // Reads the plain value, not the normalised 0 to 1 one. JUCE returns a null pointer for an
    // unknown id and it is dereferenced here, so the id must exist in the layout.
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }

    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    // The controller is built from a reference to the manager, so the manager has to stay declared
    // above it.
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
};

// Restores the signal-level display switch, which the meter tests change.
struct ScopedSignalLevels
{
    // The member initialiser of the saved value runs before this body, so the old setting is
    // captured before the new one is written, although the field is declared last.
    explicit ScopedSignalLevels (bool on) { qs::SettingsManager::getInstance().setDisplaySignalLevels (on); }
    ~ScopedSignalLevels() { qs::SettingsManager::getInstance().setDisplaySignalLevels (before); }
    const bool before = qs::SettingsManager::getInstance().getDisplaySignalLevels();
};

// Binds one panel to one effect over the product tree. Services is a base class, so the tree, the
// randomisation services and the look and feel are built before the effect and panel and destroyed
// after them.
template <typename Panel, typename Effect> struct PanelRig : Services
{
    PanelRig (const juce::String& prefix, const juce::String& page)
    {
        effect.setState (&holder.tree(), prefix);
        effect.prepare (48000.0, 256);
        panel.setGroupName (page);
        // The returned list is kept so that a test can require it to be empty and print its
        // entries when it is not.
        missing = panel.attachToState (&effect, &holder.tree(), prefix);
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
        panel.setSize (width (prefix), 135);
    }

    // Matches by the start of the prefix, so "phaser2" gets 375 and "wah2" gets 190 like their
    // first instances; any other prefix gets the tremolo's 210.
    static int width (const juce::String& prefix)
    {
        return prefix.startsWith ("phaser") ? 375 : prefix.startsWith ("wah") ? 190 : 210;
    }

    // Declared before the panel, so it is destroyed after it and the pointer given to
    // attachToState stays valid for the panel's whole life.
    Effect effect;
    Panel panel{&laf};
    juce::StringArray missing;
};
} // namespace

TEST (PhaserPanel, BarberpoleModesHideTheWaveformBox)
{
    PanelRig<PhaserComponent, qs::dsp::Phaser> rig ("phaser", "pre");
    auto& p = rig.panel;
    EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    EXPECT_TRUE (p.waveformBox.isVisible());

    // Pairs an item id with the expected visibility. The expected result flips at each step, and
    // the last pick leaves the box hidden, so the refresh after the loop has something to bring
    // back.
    const std::pair<int, bool> picks[] = {{2, false}, {1, true}, {3, false}};
    for (const auto& [id, shown] : picks)
    {
        // The synchronous notification runs the box's callback before this call returns, so the
        // checks need no message pumping. Item ids start at 1 and the parameter at 0: id 3 is
        // stored as 2.
        p.modeBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (p.waveformBox.isVisible(), shown) << id;
        EXPECT_EQ (rig.value ("phaserMode"), (float)(id - 1));
    }

    // Initialize brings the default mode back, and the box with it.
    p.refreshFromParameters();
    EXPECT_EQ (rig.value ("phaserMode"), 0.0f);
    EXPECT_TRUE (p.waveformBox.isVisible());
}

TEST (PhaserPanel, AStoredBarberpoleModeHidesTheWaveformBoxAtBinding)
{
    // Uses the bare services instead of the rig, because the rig binds its panel in the
    // constructor and the mode has to be stored before the binding.
    Services s;
    s.holder.setValue ("phaser2Mode", 2.0f);
    qs::dsp::Phaser phaser;
    PhaserComponent panel (&s.laf);
    // Before binding the box still shows, so its absence further down must come from attachToState
    // reading the stored mode.
    EXPECT_TRUE (panel.waveformBox.isVisible());
    panel.attachToState (&phaser, &s.holder.tree(), "phaser2");
    EXPECT_EQ (panel.modeBox.getSelectedId(), 3);
    EXPECT_FALSE (panel.waveformBox.isVisible());

    // A host change of the mode reaches the box through the message loop.
    s.holder.tree().getParameter ("phaser2Mode")->setValueNotifyingHost (0.0f);
    // The 0.0 sent above is a normalised value, the low end of the range, which is mode 0 and item
    // 1, the one that shows the box. The wait's result is the check: it fails if the box never
    // appears.
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return panel.waveformBox.isVisible(); }));
}

TEST (PhaserPanel, RangeTextsAndStageItems)
{
    PanelRig<PhaserComponent, qs::dsp::Phaser> rig ("phaser", "pre");
    auto& p = rig.panel;
    // The unit is chosen from the unrounded value: 999.6 is below 1000, so it is printed without
    // the k and only then rounds to 1000.
    EXPECT_EQ (p.freqRangeSlider.formatValue (1500.0, false), "1.50 k Hz");
    EXPECT_EQ (p.freqRangeSlider.formatValue (999.6, false), "1000 Hz");

    // The items name the stage counts they write.
    EXPECT_EQ (p.stagesBox.getSelectedId(), 6);
    for (const int stages : {2, 10, 12, 4})
    {
        p.stagesBox.setSelectedId (stages, juce::sendNotificationSync);
        EXPECT_EQ (rig.value ("phaserStages"), (float)stages);
    }
    // The other direction: a change in the tree must show in the box without a click.
    rig.holder.setValue ("phaserStages", 8.0f);
    EXPECT_EQ (p.stagesBox.getText(), "8");

    p.refreshFromParameters();
    EXPECT_EQ (p.stagesBox.getSelectedId(), 6);
    EXPECT_EQ (rig.value ("phaserStages"), 6.0f);
}

TEST (PhaserPanel, RebindingLeavesTheOldParametersAlone)
{
    PanelRig<PhaserComponent, qs::dsp::Phaser> rig ("phaser", "pre");
    auto& p = rig.panel;
    // The same panel and effect move to a second prefix without being rebuilt, so any link left
    // over from the first binding would show in the checks that follow.
    p.attachToState (&rig.effect, &rig.holder.tree(), "phaser2");
    rig.holder.setValue ("phaserMix", 0.9f);
    EXPECT_NE (p.mixSlider.getValue(), 0.9);
    rig.holder.setValue ("phaser2Mix", 0.2f);
    EXPECT_NEAR (p.mixSlider.getValue(), 0.2, 1e-6);
    // Now from the slider to the tree: only the newly bound parameter may take 0.7, while the old
    // one keeps the 0.9 written above.
    p.mixSlider.setValue (0.7, juce::sendNotificationSync);
    EXPECT_NEAR (rig.value ("phaser2Mix"), 0.7f, 1e-6f);
    EXPECT_NEAR (rig.value ("phaserMix"), 0.9f, 1e-6f);
}

// Note values become rates at the effect's tempo, or at 120 while no effect is bound.
TEST (ModulationPanels, SyncedNoteValuesUseTheEffectTempoOr120)
{
    {
        Services s;
        s.holder.setValue ("tremoloTempoSync", 1.0f);
        TremoloComponent panel (&s.laf);
        panel.attachToState (nullptr, &s.holder.tree(), "tremolo");
        // At 120 a beat lasts 0.5 s and an eighth note 0.25 s, which gives 4 Hz.
        panel.rateControl.leftNoteSlider.setValue (10.0, juce::sendNotificationSync); // 1/8
        EXPECT_NEAR (s.value ("tremoloLeftRate"), 4.0f, 1e-3f);
    }
    {
        Services s;
        s.holder.setValue ("phaserTempoSync", 1.0f);
        qs::dsp::Phaser phaser;
        // A tempo other than 120 makes the two sources distinguishable: one beat at 90 lasts 60/90
        // s, so the rate is 1.5 Hz, where 120 would give 2 Hz.
        phaser.updateTempo (90.0);
        PhaserComponent panel (&s.laf);
        panel.attachToState (&phaser, &s.holder.tree(), "phaser");
        panel.rateControl.rightNoteSlider.setValue (7.0, juce::sendNotificationSync);
        EXPECT_NEAR (s.value ("phaserRightRate"), 1.5f, 1e-3f);
    }
}

TEST (WahPanel, PostPageGroupsAndStripKeys)
{
    PanelRig<WahComponent, qs::dsp::Wah> rig ("wah2", "post");
    auto& p = rig.panel;
    EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    // The comparison is ordered, so the groups must come as global, then the prefix, then the
    // page.
    const juce::StringArray main{"global", "wah2", "post"};
    EXPECT_EQ (p.getRandomisationGroups(), main);
    EXPECT_EQ (p.strip.groupKeys, juce::StringArray ({"wah2"}));
    for (auto* bar : {&p.positionBar, &p.resonanceBar, &p.mixBar})
        EXPECT_EQ (bar->getGroupKeys(), main);
    EXPECT_EQ (p.rangeKnob.getGroupKeys(), main);
    // The switch lacks the "wah2" group, the only key the strip uses, so strip actions pass it by
    // while the global and page groups still reach it.
    EXPECT_EQ (p.enableButton.getGroupKeys(), juce::StringArray ({"global", "post"}));
    EXPECT_EQ (p.positionBar.getRandomizationId(), "wah2Position");
    EXPECT_EQ (p.rangeKnob.getRandomizationId(), "wah2MinFreq");
}

// The panel's strip reaches every control of the panel but the switch, and fades the effect
// around the jump; a global Randomize may switch the effect.
TEST (ModulationPanels, StripActionsLeaveTheSwitchAloneAndRestartTheFade)
{
    PanelRig<TremoloComponent, qs::dsp::Tremolo> rig ("tremolo", "post");
    auto& p = rig.panel;
    rig.holder.setValue ("tremoloEnabled", 1.0f);
    const float depthBefore = rig.value ("tremoloDepth");
    // Collected over all rounds, since a single random draw may land on the starting depth.
    bool depthMoved = false;
    for (int i = 0; i < 20; ++i)
    {
        // Cleared in each round, so a true flag afterwards can only come from this round's click.
        rig.effect.enableFade.restartRequested.store (false);
        p.strip.randomizeClicked (1.0f);
        qs::test::pumpMessagesFor (5);
        EXPECT_TRUE (rig.effect.enableFade.restartRequested.load());
        EXPECT_EQ (rig.value ("tremoloEnabled"), 1.0f);
        depthMoved = depthMoved || rig.value ("tremoloDepth") != depthBefore;
    }
    EXPECT_TRUE (depthMoved);

    // Depth returns to its default of 0.5 while the switch keeps the value set at the start of the
    // test.
    p.strip.initializeClicked();
    EXPECT_EQ (rig.value ("tremoloEnabled"), 1.0f);
    EXPECT_NEAR (rig.value ("tremoloDepth"), 0.5f, 1e-6f);

    bool switched = false;
    // Whether a global draw flips the switch is up to chance, so up to 200 draws are allowed and
    // the loop stops at the first flip.
    for (int i = 0; i < 200 && !switched; ++i)
    {
        rig.controller.randomize ({"global"}, 1.0f);
        qs::test::pumpMessagesFor (2);
        switched = rig.value ("tremoloEnabled") != 1.0f;
    }
    EXPECT_TRUE (switched);
}

TEST (ModulationPanels, MetersFollowTheDisplaySwitchAndTheEffectState)
{
    PanelRig<PhaserComponent, qs::dsp::Phaser> rig ("phaser", "pre");
    auto& p = rig.panel;
    // The timer's state and interval are checked here; the ticks below are called directly, so the
    // test does not wait for real time.
    EXPECT_TRUE (p.isTimerRunning());
    EXPECT_EQ (p.getTimerInterval(), 33);
    EXPECT_FALSE (p.isWallClock());

    {
        const ScopedSignalLevels off (false);
        // Raised beforehand, so the false read after the tick must have been written by the panel.
        rig.effect.meteringEnabled.store (true);
        p.timerCallback();
        EXPECT_FALSE (rig.effect.meteringEnabled.load());
        EXPECT_FALSE (p.inputMeter.isVisible());
        EXPECT_FALSE (p.outputMeter.isVisible());
    }
    const ScopedSignalLevels on (true);
    rig.holder.setValue ("phaserEnabled", 1.0f);
    // The peaks are written straight into the effect, with no audio running. In decibels, 20 *
    // log10 (0.5) is -6.02 and 20 * log10 (0.25) is -12.04.
    rig.effect.inputPeak = 0.5f;
    rig.effect.outputPeak = 0.25f;
    p.timerCallback();
    EXPECT_TRUE (rig.effect.meteringEnabled.load());
    EXPECT_TRUE (p.inputMeter.isVisible());
    EXPECT_NEAR (p.inputMeter.getLevelDb(), -6.02f, 0.01f);
    EXPECT_NEAR (p.outputMeter.getLevelDb(), -12.04f, 0.01f);

    // Audio passes a switched-off effect, but its meters fall to -60 dB.
    rig.holder.setValue ("phaserEnabled", 0.0f);
    // Enough ticks for the levels to reach the floor; at 33 ms each they stand for about 6.6
    // seconds.
    for (int i = 0; i < 200; ++i)
        p.timerCallback();
    EXPECT_NEAR (p.inputMeter.getLevelDb(), -60.0f, 0.1f);
    EXPECT_NEAR (p.outputMeter.getLevelDb(), -60.0f, 0.1f);
}

TEST (ModulationPanels, AnUnboundPanelLeavesItsMetersAlone)
{
    // With the display off a bound panel would hide its meters on a tick. This one has no effect,
    // so the meter must stay visible.
    const ScopedSignalLevels off (false);
    qsCustomLookAndFeel laf;
    WahComponent panel (&laf);
    panel.timerCallback();
    EXPECT_TRUE (panel.inputMeter.isVisible());
    panel.strip.randomizeClicked (1.0f); // no effect, no controller: nothing to do, nothing to crash
}

TEST (ModulationPanels, TheEnableSwitchVeilsThePanelAtOnce)
{
    PanelRig<WahComponent, qs::dsp::Wah> rig ("wah", "pre");
    auto& p = rig.panel;
    const auto off = qs::test::renderComponent (p);
    // JUCE delivers triggerClick through the message loop, so the parameter changes only once
    // messages are pumped.
    p.enableButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return rig.value ("wahEnabled") == 1.0f; });
    // The wait's own result is dropped; this line reports the case where the time ran out.
    EXPECT_EQ (rig.value ("wahEnabled"), 1.0f);
    const auto on = qs::test::renderComponent (p);
    // The bars' area is veiled while off, clear while on.
    const auto inside = p.mixBar.getBounds().getCentre();
    EXPECT_GT (
        qs::test::colourDifference (off.getPixelAt (inside.x, inside.y), on.getPixelAt (inside.x, inside.y)),
        8);
    // The title bar with the switch stays clear.
    EXPECT_EQ (off.getPixelAt (p.getWidth() / 2, 2), on.getPixelAt (p.getWidth() / 2, 2));
}

TEST (WahPanel, ThePositionBarTakesClicksWhereTheRangeKnobOverlapsIt)
{
    PanelRig<WahComponent, qs::dsp::Wah> rig ("wah", "pre");
    auto& p = rig.panel;
    const auto overlap = p.positionBar.getBounds().getIntersection (p.rangeKnob.getBounds());
    // Without an overlap the centre would prove nothing, so the test stops here.
    ASSERT_FALSE (overlap.isEmpty());
    const auto point = overlap.getCentre();
    // JUCE finds no component at a point inside an invisible parent, so the panel must be visible
    // before the lookup.
    p.setVisible (true);
    EXPECT_EQ (p.getComponentAt (point), &p.positionBar);

    const float before = rig.value ("wahPosition");
    // The overlap is in panel coordinates, while the drag helper is given the bar and a position
    // inside it. Y grows downwards, so the -40 below is an upward drag, which must raise the
    // value.
    const auto local = p.positionBar.getLocalPoint (&p, point).toFloat();
    qs::test::dragThrough (p.positionBar, local, {local.translated (0.0f, -40.0f)});
    EXPECT_GT (rig.value ("wahPosition"), before);
}
