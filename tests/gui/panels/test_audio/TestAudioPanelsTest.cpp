// The test generator and test player panels of the Input page, driven as a user drives them over
// the processor's real chain.
#include <gtest/gtest.h>

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/panels/test_audio/TestAudioGeneratorComponent.h"
#include "gui/panels/test_audio/TestAudioPlayerComponent.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SettingsManager.h"
#include "support/EffectTestRegistry.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"
#include "support/ParameterValueLog.h"
#include "support/ScriptedDialogs.h"
#include "support/WavFiles.h"
#include "test_audio/TestAudioPlayer.h"
#include "test_audio/TestSignalGenerator.h"

#include "../PanelCheckRig.h"

#include <cmath>

namespace
{
using qs::gui::TestAudioGeneratorComponent;
using qs::gui::TestAudioPlayerComponent;

using ValueLog = qs::test::ParameterValueLog;

// One rig with its processor serves the whole suite. TearDown removes the panel and resets the
// parameters, but fields written straight into the generator or player, and the global settings,
// carry over to the next test unless the test restores them.
class TestAudioPanels : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { rig = std::make_unique<qs::test::PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }
    void TearDown() override
    {
        // The panel goes before the parameters are reset, so the reset does not run through a
        // panel that is about to close.
        qs::test::PanelCheckRig::destroy (panel);
        rig->resetParameters();
    }

    // Builds the panel registered under the given row name and returns it as its own type. The row
    // must exist, since the lookup is dereferenced directly, and a type that does not match the
    // row throws std::bad_cast. The returned reference is good until the panel is destroyed or
    // another is built.
    template <typename Panel> Panel& build (const char* row, float scale = 1.0f)
    {
        panel = rig->build (*qs::gui::findPanelRow (row), scale);
        return dynamic_cast<Panel&> (*panel);
    }
    // Takes a value in the parameter's own units, such as -20 for a gain in dB, and converts it to
    // the 0 to 1 that the host call expects. The pumping lets updates sent as messages reach the
    // panel before the test looks at it.
    void setReal (const juce::String& id, float value)
    {
        auto* parameter = rig->parameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        qs::test::pumpMessagesFor (20);
    }
    // These are the objects inside the processor's chain, the same ones the panels act on, so a
    // test can watch a click arrive or set a state for the panel to show.
    qs::TestSignalGenerator& generator() { return rig->processor().dspChain.testGenerator; }
    qs::TestAudioPlayer& player() { return rig->processor().dspChain.testPlayer; }

    static std::unique_ptr<qs::test::PanelCheckRig> rig;
    // Held by the base type so that either panel fits.
    std::unique_ptr<qs::gui::RandomizableEffectComponent> panel;
};
std::unique_ptr<qs::test::PanelCheckRig> TestAudioPanels::rig;

TEST_F (TestAudioPanels, GeneratorLayoutAtScaleOne)
{
    auto& p = build<TestAudioGeneratorComponent> ("testGenerator");
    setReal ("testGenType", 12.0f); // a tone: the frequency knob shows
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 0, 265, 135));
    EXPECT_EQ (p.enableButton.getBounds(), juce::Rectangle<int> (4, 4, 22, 22));
    EXPECT_EQ (p.strip.getX(), 30);
    EXPECT_EQ (p.typeBox.getBounds(), juce::Rectangle<int> (5, 40, 130, 22));
    EXPECT_EQ (p.directionBox.getBounds(), juce::Rectangle<int> (140, 40, 85, 22));
    EXPECT_EQ (p.gainKnob.getBounds(), juce::Rectangle<int> (5, 70, 60, 60));
    EXPECT_EQ (p.frequencyKnob.getBounds(), juce::Rectangle<int> (65, 70, 60, 60));
    // The trigger button starts at x 65, in the place of the frequency knob. They can share it
    // because the types checked in the next test show one or neither, not both.
    EXPECT_EQ (p.triggerButton.getBounds(), juce::Rectangle<int> (65, 80, 60, 22));
    EXPECT_EQ (p.meter.getBounds(), juce::Rectangle<int> (257, 65, 3, 60));
}

TEST_F (TestAudioPanels, GeneratorShowsOnlyWhatTheTypeNeeds)
{
    auto& p = build<TestAudioGeneratorComponent> ("testGenerator");
    // One row per type, saying which of the optional controls should be visible.
    struct Case
    {
        int type;
        bool frequency, sweep, wear, trigger, step;
    };
    // The rows take the first and last type of each group: 1 and 11 for the noises, 12 and 15 for
    // the tones, 16 and 17 for the sweeps. Type 11 differs from the other noise in showing the
    // wear knob.
    const Case cases[] = {
        {0, false, false, false, false, false}, {1, false, false, false, false, false},
        {11, false, false, true, false, false}, {12, true, false, false, false, false},
        {15, true, false, false, false, false}, {16, false, true, false, false, false},
        {17, false, true, false, false, false}, {18, false, false, false, true, false},
        {19, false, false, false, false, true},
    };
    for (const auto& c : cases)
    {
        setReal ("testGenType", (float)c.type);
        SCOPED_TRACE (c.type);
        // Item ids are one above the type, because a JUCE combo box keeps id 0 for "nothing
        // selected". Type 12 is therefore item 13.
        EXPECT_EQ (p.typeBox.getSelectedId(), c.type + 1);
        EXPECT_EQ (p.frequencyKnob.isVisible(), c.frequency);
        EXPECT_EQ (p.sweepTimeKnob.isVisible(), c.sweep);
        // The direction box belongs to the sweeps and shares their flag.
        EXPECT_EQ (p.directionBox.isVisible(), c.sweep);
        EXPECT_EQ (p.wearKnob.isVisible(), c.wear);
        EXPECT_EQ (p.triggerButton.isVisible(), c.trigger);
        EXPECT_EQ (p.stepButton.isVisible(), c.step);
        for (auto* always : std::initializer_list<juce::Component*>{&p.enableButton, &p.typeBox, &p.gainKnob,
                                                                    &p.strip, &p.meter})
            EXPECT_TRUE (always->isVisible());
    }
}

TEST_F (TestAudioPanels, GeneratorTypesAreNamedInFullAndStoreTheirChoices)
{
    auto& p = build<TestAudioGeneratorComponent> ("testGenerator");
    // The order matters: a name's position is the type number stored in the parameter, so moving
    // an entry would rename a type.
    const juce::StringArray names{
        "Off",          "White Noise",    "Pink Noise",  "Blue Noise",   "Brown Noise",
        "Violet Noise", "Grey Noise",     "Green Noise", "Orange Noise", "Black Noise",
        "Velvet Noise", "Vinyl Noise",    "Sine",        "Triangle",     "Saw",
        "Square",       "Sweep (Linear)", "Sweep (Log)", "Impulse",      "Step"};
    // A difference in count stops the test here, before the loop indexes both lists.
    ASSERT_EQ (p.typeBox.getNumItems(), names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (p.typeBox.getItemText (i), names[i]);
        EXPECT_EQ (p.typeBox.getItemId (i), i + 1);
    }
    // The parameter keeps its own choices and values.
    auto* type = dynamic_cast<juce::AudioParameterChoice*> (rig->parameter ("testGenType"));
    ASSERT_NE (type, nullptr);
    // Item id and the parameter's own name for the choice. Item 18 reads "Sweep (Log)" in the box,
    // but is stored as index 17, which the parameter calls "Sweep Log".
    const std::pair<int, const char*> picks[] = {{18, "Sweep Log"}, {12, "Vinyl"}, {2, "White"}};
    for (const auto& [item, choice] : picks)
    {
        p.typeBox.setSelectedId (item, juce::sendNotificationSync);
        EXPECT_EQ (type->getIndex(), item - 1);
        EXPECT_EQ (type->getCurrentChoiceName(), choice);
    }
}

TEST_F (TestAudioPanels, TriggerGivesOneSampleAndStepADcOffset)
{
    auto& p = build<TestAudioGeneratorComponent> ("testGenerator");
    setReal ("testGenType", 18.0f);
    // The generator is run by hand in this test, outside the processor's blocks, so it is bound
    // and prepared first.
    generator().attachToState (&rig->processor().parameters);
    generator().prepare (48000.0);
    // Renders one stereo block of 256 samples at the given gain. The buffer is cleared beforehand,
    // so what it holds afterwards came from the generator.
    const auto render = [this] (float gainDb)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        generator().process (buffer.getWritePointer (0), buffer.getWritePointer (1), 256, gainDb, 440.0f);
        return buffer;
    };
    // No pre-roll: the generator is at its gain from its first block.
    EXPECT_EQ (render (-6.0f).getMagnitude (0, 0, 256), 0.0f) << "no impulse before the press";
    p.triggerButton.triggerClick();
    p.triggerButton.triggerClick(); // twice before the next block: still one sample
    qs::test::pumpMessagesFor (10);
    const auto once = render (-6.0f);
    // Counting the non-zero samples shows that the impulse is one sample long and that two presses
    // did not add a second. Its height is the gain itself: -6 dB is about 0.501.
    int nonZero = 0;
    for (int i = 0; i < 256; ++i)
        if (once.getSample (0, i) != 0.0f)
        {
            ++nonZero;
            EXPECT_NEAR (once.getSample (0, i), std::pow (10.0f, -6.0f / 20.0f), 1.0e-4f);
        }
    EXPECT_EQ (nonZero, 1);

    setReal ("testGenType", 19.0f);
    p.stepButton.triggerClick();
    qs::test::pumpMessagesFor (10);
    // The step button is a toggle: this press turns the offset on and the next turns it off.
    EXPECT_TRUE (generator().stepOn.load());
    const auto step = render (-6.0f);
    EXPECT_NEAR (step.getSample (0, 0), std::pow (10.0f, -6.0f / 20.0f), 1.0e-5f);
    // The first and last samples have the same height, so the step holds its level over the block
    // instead of decaying.
    EXPECT_NEAR (step.getSample (0, 255), std::pow (10.0f, -6.0f / 20.0f), 1.0e-5f);
    p.stepButton.triggerClick();
    qs::test::pumpMessagesFor (10);
    EXPECT_FALSE (generator().stepOn.load());

    setReal ("testGenType", 17.0f);
    // Item 3 is direction 2, since the ids here are also one above the value. Normalised it is
    // 1.0, the top of the parameter's range.
    p.directionBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (generator().sweepDirection.load(), 2);
    EXPECT_FLOAT_EQ (rig->parameter ("testGenSweepDir")->getValue(), 1.0f);
}

TEST_F (TestAudioPanels, HiddenLevelsHideTheMetersAndStopMeasuring)
{
    auto& gen = build<TestAudioGeneratorComponent> ("testGenerator");
    auto& settings = qs::SettingsManager::getInstance();
    // The setting is shared by the whole program, so the value found here is put back at the end.
    const auto shown = settings.getDisplaySignalLevels();
    // Going through both values makes sure that the panel has to change state at least once,
    // whatever the setting was before.
    for (const bool on : {false, true})
    {
        settings.setDisplaySignalLevels (on);
        // The tick is called directly, so the test does not wait for a timer. It updates the
        // meter's visibility and passes the same choice on to the generator, which can then stop
        // measuring.
        gen.timerCallback();
        EXPECT_EQ (gen.meter.isVisible(), on);
        EXPECT_EQ (generator().measuring.load(), on);
    }
    // The fixture holds one panel at a time, so this one is closed before the player's is built.
    // The gen reference must not be used after this.
    qs::test::PanelCheckRig::destroy (panel);
    auto& play = build<TestAudioPlayerComponent> ("testPlayer");
    for (const bool on : {false, true})
    {
        settings.setDisplaySignalLevels (on);
        play.timerCallback();
        EXPECT_EQ (play.meter.isVisible(), on);
        EXPECT_EQ (player().measuring.load(), on);
    }
    settings.setDisplaySignalLevels (shown);
}

TEST_F (TestAudioPanels, GeneratorMeterRisesAtOnceToThePeakOfTheSignal)
{
    auto& p = build<TestAudioGeneratorComponent> ("testGenerator");
    auto& settings = qs::SettingsManager::getInstance();
    const auto shown = settings.getDisplaySignalLevels();
    settings.setDisplaySignalLevels (true);
    // This first tick switches measuring on, so that the very first block is already measured.
    p.timerCallback();
    auto& gen = generator();
    // Unbound from the parameters, so that the type set by hand below is not replaced by theirs.
    // The generator is shared, so the end of the test binds it again.
    gen.attachToState (nullptr);
    gen.prepare (48000.0);
    gen.currentType = qs::TestSignalGenerator::saw;
    // A low saw in blocks of 128, shorter than its period, a tick after each from the first:
    // within the first 50 ms the meter shows the peak of all of it so far.
    std::vector<float> x (128, 0.0f);
    float peak = 0.0f;
    // 18 blocks of 128 make 2304 samples, which is 48 ms at 48 kHz. One period of 220 Hz is about
    // 218 samples, so a single block can miss the peak, and the expected value is the highest seen
    // over all blocks so far.
    for (int s = 0; s < 2304; s += 128)
    {
        std::fill (x.begin(), x.end(), 0.0f);
        // One buffer stands in for both channels, and it is zeroed before each block.
        gen.process (x.data(), x.data(), 128, -6.0f, 220.0f);
        for (const auto v : x)
            peak = std::max (peak, std::abs (v));
        p.timerCallback();
        EXPECT_NEAR (p.meter.getLevelDb(), 20.0f * std::log10 (peak), 0.01f) << "after " << s + 128;
    }
    EXPECT_GT (p.meter.getLevelDb(), -5.0f) << "the saw's overshoot, above its -6 dB";
    gen.attachToState (&rig->processor().parameters);
    settings.setDisplaySignalLevels (shown);
}

TEST_F (TestAudioPanels, PlayerRowsAtScaleOne)
{
    auto& p = build<TestAudioPlayerComponent> ("testPlayer");
    // Each control with its x. They share one line at y 59, except for the time label, which sits
    // 4 lower.
    const std::pair<juce::Component*, int> row[] = {
        {&p.previousButton, 5}, {&p.reverseButton, 35},    {&p.recordButton, 65},       {&p.playButton, 95},
        {&p.nextButton, 125},   {&p.halfSpeedButton, 158}, {&p.doubleSpeedButton, 188}, {&p.loadButton, 221},
        {&p.saveButton, 265},   {&p.timeLabel, 315}};
    for (const auto& [control, x] : row)
    {
        EXPECT_EQ (control->getX(), x) << control->getName();
        EXPECT_EQ (control->getY(), control == &p.timeLabel ? 63 : 59);
    }
    EXPECT_EQ (p.fileButton.getBounds(), juce::Rectangle<int> (5, 35, 391, 22));
    EXPECT_EQ (p.waveform.getBounds(), juce::Rectangle<int> (5, 85, 391, 46));
    EXPECT_EQ (p.gainBar.getBounds(), juce::Rectangle<int> (401, 35, 29, 95));
    EXPECT_EQ (p.meter.getBounds(), juce::Rectangle<int> (432, 65, 3, 60));

    // Too narrow for the time label: it keeps its bounds.
    const auto before = p.timeLabel.getBounds();
    // The label starts at x 315, beyond the new width of 300, so there is no room left to lay it
    // out.
    p.setSize (300, 135);
    EXPECT_EQ (p.timeLabel.getBounds(), before);
}

TEST_F (TestAudioPanels, SpeedButtonsFollowTheStep)
{
    auto& p = build<TestAudioPlayerComponent> ("testPlayer");
    auto& laf = rig->lookAndFeel (1.0f);
    // The accent colour at half strength marks one step away from normal speed, and at full
    // strength two steps. The track colour means not lit.
    const auto accent = laf.fillColour, half = laf.fillColour.withAlpha ((juce::uint8)128),
               track = laf.trackColour;
    struct Case
    {
        int step;
        const char* halfText;
        juce::Colour halfColour;
        const char* doubleText;
        juce::Colour doubleColour;
    };
    // From step 2 up and back down, so that every step is a change.
    const Case cases[] = {{3, "x1", track, "x2", half},
                          {4, "x2", track, "x4", accent},
                          {2, "/2", track, "x2", track},
                          {1, "/2", half, "x1", track},
                          {0, "/4", accent, "/2", track}};
    for (const auto& c : cases)
    {
        // The step is written straight into the player, so the panel learns of it at its next tick
        // and not through a click.
        player().speedStep = c.step;
        p.timerCallback();
        SCOPED_TRACE (c.step);
        EXPECT_EQ (p.halfSpeedButton.getButtonText(), c.halfText);
        EXPECT_EQ (p.halfSpeedButton.findColour (juce::TextButton::buttonColourId), c.halfColour);
        EXPECT_EQ (p.doubleSpeedButton.getButtonText(), c.doubleText);
        EXPECT_EQ (p.doubleSpeedButton.findColour (juce::TextButton::buttonColourId), c.doubleColour);
    }
    // Back to normal speed, because the player is shared with the other tests and this field is
    // not a parameter that TearDown resets.
    player().speedStep = 2;
}

TEST (TestPlayerTime, FormatsWholeMinutesAndSeconds)
{
    // Seconds are cut, not rounded, so 59.99 stays at 0:59. Minutes do not roll over into hours:
    // 3725 seconds are 62 times 60 plus 5, hence 62:05. Negative times and NaN give 0:00.
    const std::pair<double, const char*> cases[] = {{-3.2, "0:00"},         {0.0, "0:00"},  {59.99, "0:59"},
                                                    {60.0, "1:00"},         {65.0, "1:05"}, {3725.0, "62:05"},
                                                    {std::nan (""), "0:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (qs::gui::formatMinutesSeconds (seconds), text) << seconds;
}

TEST_F (TestAudioPanels, TransportButtonsPulseTheirTriggers)
{
    auto& p = build<TestAudioPlayerComponent> ("testPlayer");
    // The player must be empty here: the transport is tested without a sound, and play still sets
    // its flag.
    ASSERT_LE (player().getLoadedSamples(), 0);
    auto* play = rig->parameter ("testPlayerPlay");
    ValueLog log (*play);
    p.playButton.triggerClick();
    // triggerClick posts a message, so the press takes effect only while messages are pumped.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !log.values.empty(); }));
    EXPECT_EQ (log.values.front(), 1.0f);
    EXPECT_TRUE (player().playing.load()) << "the player acts within the click";
    qs::test::pumpOneMessage();
    qs::test::pumpMessagesUntil ([&] { return log.values.size() >= 2; });
    // Exactly two values, 1 and then 0. If the parameter stayed at 1, the next press would bring
    // no change to act on.
    ASSERT_EQ (log.values.size(), 2u);
    EXPECT_EQ (log.values[1], 0.0f);
    EXPECT_EQ (play->getValue(), 0.0f);

    p.playButton.triggerClick(); // a second press stops
    qs::test::pumpMessagesFor (20);
    EXPECT_FALSE (player().playing.load());
    p.playButton.triggerClick();
    qs::test::pumpMessagesFor (20);
    // The icon colours follow the player's state at the tick, not at the click.
    p.timerCallback();
    EXPECT_TRUE (p.playButton.iconColourOverride);
    // Opaque green while playing. The reverse button keeps its normal colour, so the highlight
    // belongs to the active control alone.
    EXPECT_EQ (p.playButton.highlightIconColour, juce::Colour (0xFF008000));
    EXPECT_FALSE (p.reverseButton.iconColourOverride);

    // The reset stops playback and brings the volume back.
    setReal ("testPlayerGain", -20.0f);
    p.refreshFromParameters();
    qs::test::pumpMessagesFor (20);
    EXPECT_FALSE (player().playing.load());
    // getValue gives 0 to 1, so it is converted back to dB before the comparison with 0.
    EXPECT_NEAR (
        rig->parameter ("testPlayerGain")->convertFrom0to1 (rig->parameter ("testPlayerGain")->getValue()),
        0.0f, 1.0e-4f);
}

TEST_F (TestAudioPanels, LoopBracketsStayApartAndInside)
{
    auto& p = build<TestAudioPlayerComponent> ("testPlayer");
    // The bracket positions are fractions of the sound, from 0 to 1.
    player().loopStart = 0.0f;
    player().loopEnd = 1.0f;
    // The callbacks are called as a drag on the waveform would call them. The brackets have to
    // stay 0.01 apart, so with the end at 1.0 a start of 0.995 is held at 0.99.
    p.waveform.onStartMarkerMoved (0.995f);
    EXPECT_FLOAT_EQ (player().loopStart.load(), 0.99f);
    p.waveform.onStartMarkerMoved (-0.3f);
    EXPECT_FLOAT_EQ (player().loopStart.load(), 0.0f);
    p.waveform.onStartMarkerMoved (0.4f);
    // The bracket being moved is the one that gives way: with the start at 0.4, an end of 0.2
    // becomes 0.41 and the start stays put.
    p.waveform.onEndMarkerMoved (0.2f);
    EXPECT_FLOAT_EQ (player().loopEnd.load(), 0.41f);
    p.waveform.onEndMarkerMoved (1.7f);
    EXPECT_FLOAT_EQ (player().loopEnd.load(), 1.0f);
    EXPECT_TRUE (player().peaksStale.load());
    // The last move left the end at 1.0, so this restores the full range for the tests that share
    // the player.
    player().loopStart = 0.0f;
}

TEST_F (TestAudioPanels, LoadsKeepTheFolderAndAFailedSaveSaysSo)
{
    auto& p = build<TestAudioPlayerComponent> ("testPlayer");
    qs::test::ScratchFolder scratch;
    juce::AudioBuffer<float> tone (2, 4800);
    for (int i = 0; i < 4800; ++i)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, i, 0.25f * std::sin (0.05f * (float)i));
    const auto first = scratch.file ("first take.wav"), second = scratch.file ("second.wav");
    ASSERT_TRUE (qs::test::writeWav (first, tone, 48000.0));
    ASSERT_TRUE (qs::test::writeWav (second, tone, 48000.0));

    // Stands in for the real dialogs. Requests wait in its lists until the test answers them, and
    // an answered one leaves its list, which is why a count of 1 is expected again for the second
    // chooser.
    qs::test::ScriptedDialogs dialogs;
    p.loadButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return !dialogs.choosers.empty(); });
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Select an audio file...");
    dialogs.answerChooser (first);
    EXPECT_EQ (p.fileButton.getButtonText(), "first take");
    EXPECT_EQ (juce::File (qs::SettingsManager::getInstance().getLastAudioPlayerDirectory()), scratch.get());
    // Two files, though one was chosen: loading a file also lists the others in its folder.
    EXPECT_EQ (player().getFolderList().size(), 2);

    // Saving where nothing can be written: the alert names the path, the file stays.
    const auto nowhere = scratch.file ("missing folder").getChildFile ("kept.wav");
    p.saveButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return !dialogs.choosers.empty(); });
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    dialogs.answerChooser (nowhere);
    qs::test::pumpMessagesFor (10);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.message,
               "cannot write " + nowhere.getFullPathName() + ": its folder does not exist");
    // The failed save must not move the player on to a path that was never written.
    EXPECT_EQ (player().getCurrentFile(), first);
    EXPECT_EQ (p.fileButton.getButtonText(), "first take");
    // Answering the alert empties the list, so the check after the next save sees new alerts and
    // not this one.
    dialogs.answerAlert (0);

    // A name typed without extension is saved as a WAV file and becomes the file shown.
    p.saveButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return !dialogs.choosers.empty(); });
    dialogs.answerChooser (scratch.file ("copy"));
    qs::test::pumpMessagesFor (10);
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_TRUE (scratch.file ("copy.wav").existsAsFile());
    EXPECT_EQ (p.fileButton.getButtonText(), "copy");
    // The saved copy joins the folder's list, making three files.
    EXPECT_EQ (player().getFolderList().size(), 3);
}

TEST_F (TestAudioPanels, FileLockKeepsTheFileThroughRandomisation)
{
    auto& p = build<TestAudioPlayerComponent> ("testPlayer");
    qs::test::ScratchFolder scratch;
    juce::AudioBuffer<float> tone (1, 2000);
    tone.clear();
    tone.setSample (0, 10, 0.5f);
    for (const auto* name : {"a.wav", "b.wav", "c.wav"})
        ASSERT_TRUE (qs::test::writeWav (scratch.file (name), tone, 48000.0));
    // Loading through the player goes past the panel, so the file label has to be refreshed by
    // hand.
    player().loadFile (scratch.file ("a.wav"));
    p.refreshFileLabel();

    p.maybeLoadRandomFile (0.0f);
    EXPECT_EQ (player().getCurrentFile(), scratch.file ("a.wav")) << "an amount of 0 never changes the file";
    // One call at full amount already has to give a different file, so drawing the current one
    // again would fail the test.
    p.maybeLoadRandomFile (1.0f);
    EXPECT_NE (player().getCurrentFile(), scratch.file ("a.wav"));
    EXPECT_EQ (p.fileButton.getButtonText(), player().getCurrentFile().getFileNameWithoutExtension());

    // A right click on the file button takes the file out of randomisation, and both the panel and
    // the button have to report it.
    const auto press = qs::test::mouseEventAt (p.fileButton, {5.0f, 5.0f}, qs::test::rightButton);
    p.fileButton.mouseDown (press);
    p.fileButton.mouseUp (press);
    EXPECT_FALSE (p.isFileRandomizable());
    EXPECT_FALSE (p.fileButton.isRandomizable());
    const auto locked = player().getCurrentFile();
    p.maybeLoadRandomFile (1.0f);
    // The lock is tried both ways: by the direct call above and through the panel's whole
    // randomisation.
    p.randomise();
    EXPECT_EQ (player().getCurrentFile(), locked);
}
} // namespace

namespace
{
// A panel over a player of its own at 1000 Hz, whose takes are small.
struct SmallPlayerRig
{
    SmallPlayerRig()
    {
        // The player is bound and prepared before the panel is attached to it, so the panel meets
        // a player that already has its sample rate.
        player.attachToState (&holder.tree());
        player.prepare (1000.0);
        panel = std::make_unique<TestAudioPlayerComponent> (&laf);
        panel->setLookAndFeel (&laf);
        panel->attachToState (&player, &holder.tree());
        panel->applyTextBoxStyle();
    }
    // The panel is still alive here, as members are destroyed after this body, so its components
    // let go of the look and feel before either is destroyed.
    ~SmallPlayerRig() { qs::gui::clearLookAndFeelRecursively (panel.get()); }
    // The click is only posted by triggerClick, so the pumping is what carries it out before the
    // caller looks at the result.
    void press (juce::Button& button)
    {
        button.triggerClick();
        qs::test::pumpMessagesFor (10);
    }
    // Feeds a constant 0.25 through the player in blocks of up to 100 samples. The last block
    // takes what is left, so 250 samples run as 100, 100 and 50.
    void run (int samples)
    {
        std::vector<float> left ((size_t)samples, 0.25f), right = left;
        for (int s = 0; s < samples; s += 100)
            player.process (left.data() + s, right.data() + s, std::min (100, samples - s), 0.0f);
    }

    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    qs::TestAudioPlayer player;
    qsCustomLookAndFeel laf;
    std::unique_ptr<TestAudioPlayerComponent> panel;
};
} // namespace

TEST (TestPlayerPanel, RecordingShowsItsTimeAndBecomesTheSound)
{
    SmallPlayerRig r;
    auto& p = *r.panel;
    EXPECT_EQ (p.fileButton.getButtonText(), "Click to load audio");
    {
        qs::test::ScriptedDialogs dialogs;
        // Pressing save with no sound loaded has to do nothing. The scripted dialogs would record
        // a chooser if one were opened.
        r.press (p.saveButton);
        EXPECT_TRUE (dialogs.choosers.empty()) << "nothing to save opens no dialog";
    }

    r.press (p.recordButton);
    // Without a running recording the times below would mean nothing, so the test stops here if
    // the press failed.
    ASSERT_TRUE (r.player.recording.load());
    // At 1000 Hz, 7000 samples are 7 seconds, hence the "0:07" in both time labels.
    r.run (7000);
    p.timerCallback();
    EXPECT_EQ (p.timeLabel.getText(), "REC 0:07");
    EXPECT_TRUE (p.recordButton.iconColourOverride);
    // Opaque red while recording, set at the tick like the play button's green.
    EXPECT_EQ (p.recordButton.highlightIconColour, juce::Colour (0xFFFF0000));
    p.refreshFileLabel();
    EXPECT_EQ (p.fileButton.getButtonText(), "Recording...");

    r.press (p.recordButton); // a take of 7000 samples is kept
    ASSERT_FALSE (r.player.recording.load());
    // This tick notices that the take has ended: the button text changes from "Recording..." to
    // "Recording", the name of the kept take, and the time becomes position and length.
    p.timerCallback();
    EXPECT_EQ (p.fileButton.getButtonText(), "Recording");
    EXPECT_EQ (p.timeLabel.getText(), "0:00 / 0:07");
    EXPECT_FALSE (p.recordButton.iconColourOverride);
}
