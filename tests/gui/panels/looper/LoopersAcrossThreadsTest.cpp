// The processor's audio runs on its own thread while the looper and test player panels tick, paint
// and take presses on the message thread, as in the running program. What the audio thread
// publishes once a block must reach the panels while it runs; under a thread checker the test
// also shows any field read across the threads without an atomic.
#include <gtest/gtest.h>

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "gui/panels/looper/LooperComponent.h"
#include "gui/panels/test_audio/TestAudioPlayerComponent.h"
#include "processor/ProcessorTestRig.h"
#include "state/SettingsManager.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace
{
using qs::gui::AdvancedLooperComponent;
using qs::gui::LooperComponent;
using qs::gui::TestAudioPlayerComponent;

constexpr double rate = 48000.0;

// Blocks of a 220 Hz sine through the processor until stopped.
class AudioThread
{
public:
    explicit AudioThread (QsEffectAudioProcessor& p) : processor (p)
    {
        thread = std::thread (
            [this]
            {
                juce::AudioBuffer<float> block (2, 256);
                juce::MidiBuffer midi;
                double phase = 0.0;
                while (!stop.load())
                {
                    for (int i = 0; i < block.getNumSamples(); ++i, phase += 220.0 / rate)
                        for (int ch = 0; ch < 2; ++ch)
                            block.setSample (ch, i, 0.4f * (float)std::sin (6.283185307 * phase));
                    processor.processBlock (block, midi);
                    blocks.fetch_add (1);
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                }
            });
    }
    ~AudioThread() { finish(); }

    void finish()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    // Waits until the audio thread has run n more blocks.
    bool waitBlocks (int n)
    {
        const auto target = blocks.load() + n;
        return qs::test::pumpMessagesUntil ([&] { return blocks.load() >= target; });
    }

    std::atomic<int> blocks{0};

private:
    QsEffectAudioProcessor& processor;
    std::atomic<bool> stop{false};
    std::thread thread;
};

struct Panels
{
    Panels()
    {
        settings.setDisplaySignalLevels (true); // the meters measure on the audio thread
        rig.set ("limiterEnabled", 0.0f);
        rig.set ("testPlayerEnabled", 1.0f);
        auto& chain = rig->dspChain;
        auto* tree = &rig->parameters;
        advanced.setLookAndFeel (&laf);
        advanced.attachToState (&chain.advancedLooper, tree);
        advanced.setSize (AdvancedLooperComponent::designWidth, AdvancedLooperComponent::designHeight);
        simple.setLookAndFeel (&laf);
        simple.attachToLooper (&chain.looper, tree);
        simple.setSize (LooperComponent::designWidth, LooperComponent::designHeight);
        player.setLookAndFeel (&laf);
        player.attachToState (&chain.testPlayer, tree);
        player.setSize (TestAudioPlayerComponent::designWidth, TestAudioPlayerComponent::designHeight);
    }
    ~Panels()
    {
        for (juce::Component* panel :
             {(juce::Component*)&advanced, (juce::Component*)&simple, (juce::Component*)&player})
            qs::gui::clearLookAndFeelRecursively (panel);
        settings.setDisplaySignalLevels (levelsShown);
    }

    // A user's click, and the message loop until its pulse is back at 0.
    void press (juce::Button& button)
    {
        button.triggerClick();
        qs::test::pumpMessagesFor (10);
    }
    // UI-clock ticks with a paint of the shown panel (its strip asks for peaks there) while the
    // audio thread runs on; the play fraction the strip was given at each tick is collected.
    std::set<float> tick (juce::Component& panel, AudioThread& audio, int ticks = 12)
    {
        std::set<float> fractions;
        for (int t = 0; t < ticks; ++t)
        {
            audio.waitBlocks (2);
            advanced.timerCallback();
            simple.timerCallback();
            player.timerCallback();
            qs::test::renderComponent (panel);
            const auto& strip = &panel == &advanced ? advanced.waveform
                                : &panel == &simple ? simple.waveform
                                                    : player.waveform;
            fractions.insert (strip.isRecording ? strip.recordFraction : strip.playFraction);
        }
        return fractions;
    }

    qs::SettingsManager& settings = qs::SettingsManager::getInstance();
    const bool levelsShown = settings.getDisplaySignalLevels();
    qs::test::ProcessorRig rig;
    qsCustomLookAndFeel laf;
    AdvancedLooperComponent advanced{&laf};
    LooperComponent simple{&laf};
    TestAudioPlayerComponent player{&laf};
};
} // namespace

TEST (LoopersAcrossThreads, AdvancedSlotsReachThePanelWhileTheAudioRuns)
{
    Panels p;
    auto& looper = p.rig->dspChain.advancedLooper;
    p.rig->dspChain.looperMode = 1;
    AudioThread audio (*p.rig);

    // Slot 0 and slot 1 recorded, played and changed while the panel ticks.
    p.press (p.advanced.recordButton);
    EXPECT_GE (p.tick (p.advanced, audio).size(), 6u) << "the record line follows the recording";
    p.press (p.advanced.recordButton);
    p.press (p.advanced.playButton);
    EXPECT_GE (p.tick (p.advanced, audio).size(), 6u) << "the play line follows the playback";
    p.press (p.advanced.doubleSpeedButton);
    p.press (p.advanced.reverseButton);
    p.tick (p.advanced, audio);
    p.press (p.advanced.nextButton);
    p.press (p.advanced.recordButton);
    p.tick (p.advanced, audio);
    p.press (p.advanced.recordButton);
    p.press (p.advanced.linkButton); // tied: slot 1 waits for slot 0's wrap
    p.press (p.advanced.playButton);
    p.tick (p.advanced, audio, 40);
    p.press (p.advanced.halfSpeedButton);
    p.tick (p.advanced, audio);
    audio.finish();

    for (int slot : {0, 1})
    {
        const auto& loop = looper.getSlot (slot).loop;
        EXPECT_GT (loop.loopLength.load(), 0) << slot;
        EXPECT_EQ (loop.available.load(), loop.loopLength.load()) << slot;
    }
    EXPECT_EQ (looper.getSlotState (0), qs::dsp::Loop::playingBackwards);
    EXPECT_EQ (looper.getSlotState (1), qs::dsp::Loop::playing) << "started at slot 0's wrap";
    EXPECT_EQ (looper.getSlot (1).loop.speedIndex.load(), 1);
    // The last block may fall on a wrap's fade: any sound shows the peak was published.
    EXPECT_GT (looper.getSlot (1).peak.load(), 0.01f) << "the slot's block peak is published";

    // The last published values are what the panel shows, peaks included.
    p.advanced.timerCallback();
    qs::test::renderComponent (p.advanced);
    p.advanced.timerCallback();
    const auto& strip = p.advanced.waveform;
    EXPECT_FLOAT_EQ (strip.playFraction, looper.getSlotPlayPosition (1));
    EXPECT_GT (p.advanced.levelMeter.getLevelDb(), -40.0f);
    EXPECT_NEAR (strip.lengthSeconds, looper.getSlot (1).loop.loopLength.load() / rate, 1.0e-9);
    ASSERT_EQ (strip.peaksWidth, strip.getWidth());
    EXPECT_NEAR (*std::max_element (strip.maxPeaks->begin(), strip.maxPeaks->end()), 0.4f, 0.01f);
}

TEST (LoopersAcrossThreads, SimpleLooperAndTestPlayerReachTheirPanelsWhileTheAudioRuns)
{
    Panels p;
    auto& chain = p.rig->dspChain;
    chain.looperMode = 0;
    AudioThread audio (*p.rig);

    p.press (p.simple.recordButton);
    EXPECT_GE (p.tick (p.simple, audio).size(), 6u) << "the record line follows the recording";
    p.press (p.simple.playButton);
    EXPECT_GE (p.tick (p.simple, audio).size(), 6u) << "the play line follows the playback";
    p.press (p.simple.halfSpeedButton);
    p.press (p.simple.reverseButton);
    p.tick (p.simple, audio);

    // The test player takes the input as a sound and loops it, its meter on.
    p.press (p.player.recordButton);
    EXPECT_GE (p.tick (p.player, audio).size(), 6u) << "the record line follows the take";
    p.press (p.player.recordButton);
    ASSERT_TRUE (chain.testPlayer.getLoadedSamples() > 0);
    p.press (p.player.playButton);
    EXPECT_GE (p.tick (p.player, audio, 40).size(), 6u) << "the play line follows the playback";
    audio.finish();

    EXPECT_EQ (chain.looper.getState(), qs::dsp::Loop::playingBackwards);
    EXPECT_EQ (chain.looper.getSpeedIndex(), 1);
    EXPECT_GT (chain.testPlayer.getLevelDb(), -40.0f) << "the level of the last block reached the panel";
    p.player.timerCallback();
    EXPECT_FLOAT_EQ (p.player.waveform.playFraction, chain.testPlayer.getLoopPlayhead());
}
