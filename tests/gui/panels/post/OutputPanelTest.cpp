// The output panel on the product layout and on a layout without the output high-pass.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/output/OutputComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using qs::gui::OutputComponent;

// Connects the output panel to a tree with an undo manager, which the controller shares. The
// layout can be replaced, so the same wiring also serves a tree that lacks one of the panel's
// parameters.
struct OutputRig
{
    explicit OutputRig (
        juce::AudioProcessorValueTreeState::ParameterLayout layout = qs::core::createParameterLayout())
        : holder (std::move (layout), &undo)
    {
        controller.undoManager = &undo;
        // As the processor does: the tree's state is written at every action boundary.
        controller.onActionBoundary = [this] { juce::ignoreUnused (holder.tree().copyState()); };
        panel.setGroupName ("post");
        missing = panel.attachToState (&holder.tree());
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
    }

    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }

    // Declared before the holder, which receives its address and must not outlive it.
    juce::UndoManager undo;
    qs::test::ParameterTreeHolder holder;
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    OutputComponent panel{&laf};
    juce::StringArray missing;
};

// Sets the display switch for one scope and restores it on the way out, even when a failed
// assertion leaves the test early.
struct ScopedSignalLevels
{
    explicit ScopedSignalLevels (bool on) { qs::SettingsManager::getInstance().setDisplaySignalLevels (on); }
    ~ScopedSignalLevels() { qs::SettingsManager::getInstance().setDisplaySignalLevels (before); }
    // This initialiser runs before the constructor's body, so it captures the setting as it was
    // before the change.
    const bool before = qs::SettingsManager::getInstance().getDisplaySignalLevels();
};

// The output stage's parameters without "outputHP" (an older layout).
juce::AudioProcessorValueTreeState::ParameterLayout layoutWithoutHighPass()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("outputGain", 1), "Output Gain",
                                                     juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("outputPan", 1), "Output Pan",
                                                             juce::NormalisableRange<float> (-1.0f, 1.0f),
                                                             0.0f));
    // The step of 1 keeps the delay at whole samples from 0 to 999.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID ("delayRightSamples", 1), "Delay R",
        juce::NormalisableRange<float> (0.0f, 999.0f, 1.0f), 0.0f));
    layout.add (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID ("invertRight", 1), "Invert R", false));
    return layout;
}
} // namespace

TEST (OutputPanel, ResetIsOneInitializeOfTheOutputControls)
{
    OutputRig rig;
    EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    auto& p = rig.panel;
    auto* undo = rig.holder.tree().undoManager;
    ASSERT_NE (undo, nullptr);

    // Five controls leave their defaults through the panel itself, each with a synchronous
    // notification so that its parameter is written at once.
    p.gainSlider.setValue (-6.0, juce::sendNotificationSync);
    p.panSlider.setValue (0.5, juce::sendNotificationSync);
    p.delaySlider.setValue (120.0, juce::sendNotificationSync);
    p.invertButton.setToggleState (true, juce::sendNotificationSync);
    p.highPassButton.setToggleState (true, juce::sendNotificationSync);
    rig.holder.setValue ("reverbMix", 0.8f); // another panel's value
    // The edits are flushed into the tree before the history is cleared. Left pending, they could
    // join the Initialize step, and one undo would then go back too far.
    juce::ignoreUnused (rig.holder.tree().copyState());
    undo->clearUndoHistory();

    p.resetButton.triggerClick();
    qs::test::pumpMessagesFor (10);
    for (const auto* id : {"outputGain", "outputPan", "delayRightSamples", "invertRight", "outputHP"})
        EXPECT_EQ (rig.value (id), 0.0f) << id;
    // The reverb mix shows that the reset stays within this panel's own parameters.
    EXPECT_NEAR (rig.value ("reverbMix"), 0.8f, 1e-6f);
    // A single entry means that all five resets share one undo step.
    EXPECT_EQ (undo->getUndoDescriptions(), juce::StringArray ("Initialize"));

    // One undo step brings all five back.
    ASSERT_TRUE (undo->undo());
    qs::test::pumpMessagesFor (10);
    // Gain and pan are continuous and pass through a 0 to 1 conversion, so they get a tolerance;
    // the whole-number delay and the two switches must match exactly.
    EXPECT_NEAR (rig.value ("outputGain"), -6.0f, 1e-3f);
    EXPECT_NEAR (rig.value ("outputPan"), 0.5f, 1e-3f);
    EXPECT_EQ (rig.value ("delayRightSamples"), 120.0f);
    EXPECT_EQ (rig.value ("invertRight"), 1.0f);
    EXPECT_EQ (rig.value ("outputHP"), 1.0f);

    EXPECT_TRUE (p.isEffectEnabled());
    EXPECT_EQ (p.getRandomisationGroups(), juce::StringArray ({"global", "output", "post"}));
}

TEST (OutputPanel, HighPassSwitchOnlyWithItsParameter)
{
    OutputRig with;
    EXPECT_TRUE (with.panel.highPassButton.isVisible());
    EXPECT_EQ (with.panel.highPassButton.getButtonText(), "hp filter");

    OutputRig without (layoutWithoutHighPass());
    EXPECT_FALSE (without.panel.highPassButton.isVisible());
    // The id that was not found is reported to the caller, and the button is hidden instead of
    // standing there without effect.
    EXPECT_EQ (without.missing, juce::StringArray ("outputHP"));
    // Not registered: a global Initialize or Randomize runs without it, and the rest still move.
    without.panel.gainSlider.setValue (5.0, juce::sendNotificationSync);
    without.controller.initialize ({"global"});
    EXPECT_EQ (without.value ("outputGain"), 0.0f);
    // The counterpart: where the parameter exists, the switch is registered, and the "output"
    // group alone is enough to reset it.
    with.panel.highPassButton.setToggleState (true, juce::sendNotificationSync);
    with.controller.initialize ({"output"});
    EXPECT_EQ (with.value ("outputHP"), 0.0f);
}

TEST (OutputPanel, HighPassSwitchGrowsWithTheScaleRightAligned)
{
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    int widths[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        qsCustomLookAndFeel laf;
        // Runs at scale 1 and then 2. The scale is set before the panel is built, and the panel is
        // gone before its look and feel.
        laf.uiScale = (float)(k + 1);
        OutputComponent panel (&laf);
        panel.attachToState (&holder.tree());
        panel.resized();
        // The right edge is tied to the delay slider, so a wider button grows to the left; the
        // next check keeps it from running into the invert button.
        EXPECT_EQ (panel.highPassButton.getRight(), panel.delaySlider.getRight()) << k;
        EXPECT_LE (panel.invertButton.getRight(), panel.highPassButton.getX()) << k;
        widths[k] = panel.highPassButton.getWidth();
        const auto textWidth = laf.getScaledFont().getStringWidthFloat ("hp filter");
        // The text needs 22 units of extra room, which is 44 pixels at scale 2.
        EXPECT_GE ((float)widths[k], textWidth + 22.0f * laf.uiScale) << k;
    }
    // Three pixels of slack absorb rounding: a width of 70 at scale 1 would allow 137 to 143 at
    // scale 2.
    EXPECT_NEAR (widths[1], 2 * widths[0], 3);
}

TEST (OutputPanel, MetersFollowTheSourcesAndTheDisplaySwitch)
{
    OutputRig rig;
    auto& p = rig.panel;
    float first = 0.5f, second = 0.0f;
    p.setLevelSources ([&] { return first; }, [&] { return second; });
    {
        // The inner scope restores the setting before the second guard below records it, so the
        // two never overlap.
        const ScopedSignalLevels levels (false);
        p.timerCallback();
        EXPECT_FALSE (p.inputMeter.isVisible());
        EXPECT_FALSE (p.outputMeter.isVisible());
    }
    const ScopedSignalLevels levels (true);
    for (int tick = 0; tick < 200; ++tick) // the meter falls back gradually
        p.timerCallback();
    EXPECT_TRUE (p.inputMeter.isVisible());
    // Half of full scale is 20 * log10(0.5), about -6.02 dB.
    EXPECT_NEAR (p.inputMeter.getLevelDb(), -6.02f, 0.01f);
    EXPECT_FLOAT_EQ (p.outputMeter.getLevelDb(), -100.0f); // silent
    // The conversion: -100 dB floor for silence, tiny levels and non-numbers.
    const std::pair<float, float> table[] = {
        {1.0f, 0.0f},    {0.1f, -20.0f},   {1.0e-7f, -100.0f},
        {0.0f, -100.0f}, {-0.5f, -100.0f}, {std::numeric_limits<float>::quiet_NaN(), -100.0f}};
    // An input of 1.0e-7 would come to -140 dB and is held at -100. Zero, negative and NaN inputs
    // have no usable logarithm and get the same floor.
    for (const auto& [level, dB] : table)
        EXPECT_NEAR (OutputComponent::levelToDb (level), dB, 1e-4f) << level;

    // An empty source leaves its meter where it was.
    p.setLevelSources ([] { return 1.0f; }, {});
    p.timerCallback();
    EXPECT_FLOAT_EQ (p.inputMeter.getLevelDb(), 0.0f); // a rise is shown at once
    EXPECT_FLOAT_EQ (p.outputMeter.getLevelDb(), -100.0f);
}
