// The limiter panel: the two questions before it goes off, outside changes taken silently, and
// controls that no randomisation reaches.
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/Limiter.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/dynamics_eq/LimiterComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"
#include "support/ScriptedDialogs.h"

#include <memory>

namespace
{
using qs::gui::LimiterComponent;

// Counts the writes of one parameter.
struct WriteCounter : juce::AudioProcessorParameter::Listener
{
    // Listens from construction to destruction, so the parameter has to outlive the counter.
    explicit WriteCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~WriteCounter() override { parameter.removeListener (this); }
    // Every notification is kept, even one that repeats the last value, so a double write shows up
    // as two entries.
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
};

// Wires a limiter and its panel to one parameter tree. The panel is declared after everything it
// is given, so it is destroyed first, and it sits in a pointer so that a test can delete it while
// the parameters live on.
struct LimiterRig
{
    LimiterRig()
    {
        // The limiter is bound to the tree and prepared before the panel attaches to both.
        limiter.setState (&holder.tree(), "limiter");
        limiter.prepare (48000.0, 256);
        panel = std::make_unique<LimiterComponent> (&laf);
        missing = panel->attachToState (&limiter, &holder.tree());
        panel->applyTextBoxStyle();
        panel->attach (&manager, &controller);
        // Lets updates queued by attaching run out, so that a test starts from a settled panel.
        qs::test::pumpMessagesFor (5);
    }

    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }
    // A click arrives through the message loop.
    void click()
    {
        panel->enableButton.triggerClick();
        qs::test::pumpMessagesFor (5);
    }

    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    qs::dsp::Limiter limiter;
    std::unique_ptr<LimiterComponent> panel;
    juce::StringArray missing;
};
} // namespace

TEST (LimiterPanel, OnlyTwoYesesSwitchItOffAndWriteZeroOnce)
{
    // Declared before the rig so that it outlives the panel whose questions it collects.
    qs::test::ScriptedDialogs dialogs;
    LimiterRig rig;
    EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    ASSERT_TRUE (rig.panel->isEffectEnabled()); // on by default

    // Each way of saying no: first "No", first box closed, second "No, keep it on", second closed.
    const std::pair<int, int> noes[] = {{1, -9}, {-1, -9}, {0, 1}, {0, -1}};
    // Answers are button indices, with -1 for a closed box. A second value of -9 is never sent; it
    // marks the rows where the first answer already ends the matter.
    for (const auto& [first, second] : noes)
    {
        rig.click();
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        const auto& question = dialogs.alerts.front().request;
        EXPECT_EQ (question.title, "Disable Output Limiter?");
        EXPECT_EQ (question.message,
                   "Are you sure you want to disable the output limiter?\n\nThe limiter protects "
                   "your speakers, headphones, and ears from dangerously loud signals.");
        EXPECT_EQ (question.buttons, juce::StringArray ({"Yes", "No"}));
        // The click alone must not flip the button, as the limiter is still running until both
        // answers are in.
        EXPECT_TRUE (rig.panel->enableButton.getToggleState()) << "on while asking";
        dialogs.answerAlert (first);
        if (second != -9)
        {
            ASSERT_EQ (dialogs.alerts.size(), 1u);
            EXPECT_EQ (dialogs.alerts.front().request.title, "Final Confirmation");
            EXPECT_EQ (dialogs.alerts.front().request.message, "Are you definitely sure about this?");
            EXPECT_EQ (dialogs.alerts.front().request.buttons,
                       juce::StringArray ({"Yes, disable it", "No, keep it on"}));
            dialogs.answerAlert (second);
        }
        // After a no to the first question this also proves that the second was never asked, and
        // it leaves the list empty for the size check of the next round.
        EXPECT_TRUE (dialogs.alerts.empty());
        EXPECT_EQ (rig.value ("limiterEnabled"), 1.0f) << first << " " << second;
        EXPECT_TRUE (rig.panel->isEffectEnabled());
    }

    // Attached only after the refusals, so the list holds just what the double yes writes: a
    // single 0.
    WriteCounter writes (*rig.holder.tree().getParameter ("limiterEnabled"));
    rig.click();
    dialogs.answerAlert (0);
    // The first yes brings up the second question, which this call answers.
    dialogs.answerAlert (0);
    EXPECT_EQ (rig.value ("limiterEnabled"), 0.0f);
    EXPECT_EQ (writes.values, std::vector<float> ({0.0f}));
    EXPECT_FALSE (rig.panel->isEffectEnabled());

    // Off, a click switches it on without a question.
    rig.click();
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_EQ (rig.value ("limiterEnabled"), 1.0f);
}

TEST (LimiterPanel, OutsideChangesAreTakenSilently)
{
    qs::test::ScriptedDialogs dialogs;
    LimiterRig rig;
    auto& tree = rig.holder.tree();

    // Host automation switching it off asks nothing.
    tree.getParameter ("limiterEnabled")->setValueNotifyingHost (0.0f);
    // The panel learns of a parameter change through the message loop, so the test waits for it
    // instead of reading at once.
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return !rig.panel->isEffectEnabled(); }));
    EXPECT_TRUE (dialogs.alerts.empty());

    // "i" on a disabled limiter switches it on and resets the knobs, without a question.
    rig.holder.setValue ("limiterInput", 6.0f);
    rig.holder.setValue ("limiterThreshold", -20.0f);
    rig.holder.setValue ("limiterRelease", 500.0f);
    qs::test::pumpMessagesFor (5);
    rig.panel->resetButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_EQ (rig.value ("limiterEnabled"), 1.0f);
    EXPECT_EQ (rig.value ("limiterInput"), 0.0f);
    EXPECT_EQ (rig.value ("limiterThreshold"), -1.0f);
    EXPECT_EQ (rig.value ("limiterRelease"), 100.0f);

    // A change from outside while a question is open is taken; a later double yes still switches off.
    rig.click();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    tree.getParameter ("limiterEnabled")->setValueNotifyingHost (0.0f);
    // Waiting after each change makes the panel see both the off and the on, which could otherwise
    // merge into no visible change.
    qs::test::pumpMessagesUntil ([&] { return !rig.panel->isEffectEnabled(); });
    tree.getParameter ("limiterEnabled")->setValueNotifyingHost (1.0f);
    qs::test::pumpMessagesUntil ([&] { return rig.panel->isEffectEnabled(); });
    dialogs.answerAlert (0);
    dialogs.answerAlert (0);
    EXPECT_EQ (rig.value ("limiterEnabled"), 0.0f);

    // A question still open when the panel goes away finds no panel.
    rig.click(); // on again
    rig.click();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    // This yes leaves the second question open. The panel is then deleted, and the last yes must
    // neither touch it nor write the parameter, which stays at 1.
    dialogs.answerAlert (0);
    rig.panel.reset();
    dialogs.answerAlert (0);
    EXPECT_EQ (rig.value ("limiterEnabled"), 1.0f);
}

TEST (LimiterPanel, NoRandomisationReachesIt)
{
    LimiterRig rig;
    rig.panel->setGroupName ("post");
    // The group name "post" set above does not appear here; the limiter keeps to its own list.
    EXPECT_EQ (rig.panel->getRandomisationGroups(), juce::StringArray ({"global", "limiter"}));
    // Repeated because a single random draw could happen to leave a value close to where it was.
    for (int i = 0; i < 8; ++i)
    {
        rig.controller.randomize ({"global"}, 1.0f);
        rig.controller.randomize ({"limiter"}, 1.0f);
        rig.panel->randomise();
    }
    rig.panel->inputSlider.setValue (5.0, juce::sendNotificationSync);
    rig.controller.initialize ({"global", "limiter"});
    // An input still at 5 shows that Initialize restored nothing. The threshold and switch below
    // are therefore at their defaults because the randomising rounds never moved them, not because
    // Initialize put them back.
    EXPECT_EQ (rig.value ("limiterInput"), 5.0f) << "no group Initialize reaches it";
    EXPECT_EQ (rig.value ("limiterThreshold"), -1.0f);
    EXPECT_EQ (rig.value ("limiterEnabled"), 1.0f);
    // The editor's global Initialize calls every panel's reset.
    rig.panel->resetControlsToDefaults();
    EXPECT_EQ (rig.value ("limiterInput"), 0.0f);
}

TEST (LimiterPanel, MetersHiddenOrAtMinusSixtyWhileOff)
{
    LimiterRig rig;
    auto& settings = qs::SettingsManager::getInstance();
    // The settings object is shared by the whole process, so the old value is put back at the end.
    // The checks in between are of the kind that lets the test run on after a failure.
    const bool before = settings.getDisplaySignalLevels();
    settings.setDisplaySignalLevels (false);
    // Calling the tick directly avoids waiting for the timer. One tick updates both the meter's
    // visibility and the limiter's metering flag.
    rig.panel->timerCallback();
    EXPECT_FALSE (rig.panel->inputMeter.isVisible());
    EXPECT_FALSE (rig.limiter.meteringEnabled.load());
    settings.setDisplaySignalLevels (true);
    rig.limiter.enableFade.enabled.store (false);
    // A peak of 1 would read 0 dB, so a meter at -60 proves that the switched-off state overrides
    // the stored peak.
    rig.limiter.inputPeak = 1.0f;
    rig.panel->timerCallback();
    EXPECT_TRUE (rig.panel->inputMeter.isVisible());
    EXPECT_TRUE (rig.limiter.meteringEnabled.load());
    EXPECT_FLOAT_EQ (rig.panel->inputMeter.getLevelDb(), -60.0f);
    EXPECT_FLOAT_EQ (rig.panel->outputMeter.getLevelDb(), -60.0f);
    settings.setDisplaySignalLevels (before);
}
