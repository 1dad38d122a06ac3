// The editor's update job and its start-up update check.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/editor/StartupUpdateCheck.h"
#include "gui/visualiser/LoudnessMeter.h"
#include "gui/visualiser/VisualizerComponent.h"
#include "processor/ProcessorTestRig.h"
#include "processor/SampleHistory.h"
#include "state/SettingsManager.h"
#include "support/LargeDisplay.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <future>

namespace
{
using qs::test::LargeDisplay;
using Editor = QsEffectAudioProcessorEditor;
using Job = qs::gui::EditorUpdateJob;
using qs::test::ProcessorRig;

// Replaces the process-wide starter with one that only counts, so no real update check runs while
// it lives. The counting function keeps a pointer to this object, so the object must stay where it
// was built and outlive the editors under test.
struct StarterCount
{
    // The old starter is saved in the initialiser list, which runs before the body overwrites it.
    StarterCount() : previous (qs::gui::StartupUpdateCheck::starter)
    {
        qs::gui::StartupUpdateCheck::starter = [this] (qs::core::UpdateChecker::Callback) { ++started; };
    }
    ~StarterCount() { qs::gui::StartupUpdateCheck::starter = previous; }
    std::function<void (qs::core::UpdateChecker::Callback)> previous;
    int started = 0;
};
} // namespace

// The gain is the target minus the peak in dB, held within ±48. A peak of 0.001 is -60 dB, so a
// target of -18 gives 42; 0.0001 is -80 dB and would give 62, so it stops at 48; 1000 is +60 dB
// and would give -78, so it stops at -48. A peak of 0.00001 or 0 counts as no signal and gives no
// gain at all.
TEST (EditorUpdateJob, LearnedGainFollowsTheMeasuredPeakWithinLimits)
{
    struct Case
    {
        float peak, target;
        std::optional<float> gain;
    };
    for (const auto& c : {Case{0.001f, -18.0f, 42.0f}, Case{0.0001f, -18.0f, 48.0f}, Case{1.0f, -3.0f, -3.0f},
                          Case{1000.0f, -18.0f, -48.0f}, Case{0.00001f, -18.0f, std::nullopt},
                          Case{0.0f, -18.0f, std::nullopt}})
    {
        const auto gain = Job::learnedGainDb (c.peak, c.target);
        // Must stop the test on a mismatch, because the comparison below reads both optionals
        // after testing only one.
        ASSERT_EQ (gain.has_value(), c.gain.has_value()) << c.peak;
        if (gain)
        {
            EXPECT_NEAR (*gain, *c.gain, 1.0e-3f) << c.peak;
        }
    }
    // Progress is counted against three seconds: 72000 / (3 * 48000) = 0.5. More samples than that
    // stay at 1, and a sample rate of 0 gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ (Job::learnProgress (72000, 48000.0), 0.5f);
    EXPECT_FLOAT_EQ (Job::learnProgress (500000, 48000.0), 1.0f);
    EXPECT_FLOAT_EQ (Job::learnProgress (10, 0.0), 0.0f);
}

TEST (EditorUpdateJob, FinishedLearnSetsTheInputGainOnce)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto* gain = rig->parameters.getParameter ("inputGain");
    ASSERT_NE (gain, nullptr);

    struct Case
    {
        float peak;
        float expectedDb;
    };
    // The order of the cases matters. The second has a silent peak, which yields no gain, so the
    // parameter must still hold the 42 dB the first case set.
    for (const auto& c : {Case{0.001f, 42.0f}, Case{0.0f, 42.0f}})
    {
        rig->levelLearnTargetDb = -18.0f;
        rig->levelLearnPeak = c.peak;
        rig->levelLearnActive = true;
        editor.getUpdateJob().followInputLearn(); // still measuring: nothing set
        // Only the done flag differs from the call before, so it alone makes the job apply the
        // gain.
        rig->levelLearnDone = true;
        editor.getUpdateJob().followInputLearn();
        EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), c.expectedDb, 0.05f) << c.peak;
        // Both flags are cleared even when the peak was silent, so a learn without a result also
        // ends and is not handled again on the next tick.
        EXPECT_FALSE (rig->levelLearnActive.load());
        EXPECT_FALSE (rig->levelLearnDone.load());
    }
}

TEST (EditorUpdateJob, LearnButtonShowsTheProgressAndEndsAtLearn)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto& button = editor.getHeader().learnButton;
    rig->startInputLevelLearn();
    struct Step
    {
        juce::int64 counted;
        bool done;
        const char* text;
        bool toggled;
    };
    // 48 kHz: three seconds are 144000 samples.
    for (const auto& step : {Step{0, false, "0%", true}, Step{72000, false, "50%", true},
                             Step{143999, false, "100%", true}, Step{144000, true, "learn", false}})
    {
        rig->levelLearnSamples = step.counted;
        rig->levelLearnDone = step.done;
        editor.getUpdateJob().followInputLearn();
        EXPECT_EQ (button.getButtonText(), step.text) << step.counted;
        EXPECT_EQ (button.getToggleState(), step.toggled) << step.counted;
    }
}

TEST (EditorUpdateJob, TunerWindowFollowsTheHostsSwitch)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto* enabled = rig->parameters.getParameter ("tunerEnabled");
    ASSERT_NE (enabled, nullptr);
    // Repeated values matter: a job that toggled the window instead of following the parameter's
    // state would close it on the second true.
    for (const bool on : {true, true, false, false, true})
    {
        enabled->setValueNotifyingHost (on ? 1.0f : 0.0f); // as automation would
        editor.getUpdateJob().followTuner();
        EXPECT_EQ (editor.isTunerShowing(), on);
        // Following must not write back: the parameter still holds what the host sent after the
        // window has opened or closed.
        EXPECT_EQ (enabled->getValue() > 0.5f, on);
    }
}

// In the rows without sync the answer is the larger of buffer and FFT length, as in 2048 against
// 4096 giving 4096. In both synced rows it is the buffer length plus 8192: 8192 + 8192 = 16384 and
// 4096 + 8192 = 12288.
TEST (EditorUpdateJob, VisualiserNeedsItsLongestView)
{
    struct Case
    {
        int left, right;
        bool linked;
        int buffer, fft;
        bool sync;
        int expected;
    };
    for (const auto& c :
         {Case{1, 1, true, 2048, 4096, false, 4096}, Case{0, 1, false, 2048, 1024, false, 2048},
          Case{0, 1, false, 8192, 1024, true, 16384}, Case{0, 3, true, 4096, 8192, true, 12288},
          Case{7, 2, false, 512, 16384, false, 16384}, Case{4, 6, false, 1024, 512, false, 1024}})
        EXPECT_EQ (Job::samplesNeeded (c.left, c.right, c.linked, c.buffer, c.fft, c.sync), c.expected)
            << c.left << " " << c.right;
}

TEST (EditorUpdateJob, OrderChangesLayThePageOutOnceAndTheFeedRunsWhileShown)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    // A first tick takes in the state the editor opened with, before layouts are counted.
    editor.getUpdateJob().timerCallback();
    int layouts = 0;
    editor.getPage (Editor::preTab)->onLayoutChanged = [&] { ++layouts; };
    rig->dspChain.preChainOrder = 0x012345;
    editor.getUpdateJob().timerCallback();
    // The second tick sees the same order again and must not lay the page out a second time.
    editor.getUpdateJob().timerCallback();
    EXPECT_EQ (layouts, 1);

    // Hidden, the visualiser gets nothing; on the desktop it gets its view's length once there is
    // new sound, and nothing again until more comes.
    rig.render (std::vector<float> (512, 0.1f), 512);
    editor.getUpdateJob().timerCallback();
    EXPECT_EQ (editor.getUpdateJob().getLastFeedCount(), 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    rig.render (std::vector<float> (512, 0.1f), 512);
    editor.getUpdateJob().timerCallback();
    const auto settings = editor.getBottomSection()->getVisualiser()->getSettings();
    const auto needed = Job::samplesNeeded ((int)settings.modes[0], (int)settings.modes[1], settings.linked,
                                            settings.bufferLength, settings.fftLength, settings.waveformSync);
    // The two blocks of 512 make 1024 unseen samples, so at least that many are fed even if the
    // view needs fewer; a view that needs more gets its full length.
    EXPECT_EQ (editor.getUpdateJob().getLastFeedCount(), juce::jmax (needed, 1024)) << "both blocks are new";
    editor.getUpdateJob().timerCallback();
    EXPECT_EQ (editor.getUpdateJob().getLastFeedCount(), 0) << "nothing new";
    editor.removeFromDesktop();
}

TEST (EditorUpdateJob, StartupCheckWaitsAndIsDroppedWithTheEditor)
{
    LargeDisplay display;
    StarterCount count;
    auto& settings = qs::SettingsManager::getInstance();
    const auto wasOn = settings.getCheckForUpdatesOnStartup();
    // Switched on explicitly, or the first part would also pass with the check merely disabled.
    settings.setCheckForUpdatesOnStartup (true);
    ProcessorRig rig;
    {
        Editor closedEarly (*rig);
        qs::test::pumpMessagesFor (200);
    }
    // Together with the 200 ms above this goes past the 1500 ms delay, so a check that survived
    // its editor would have been counted by now.
    qs::test::pumpMessagesFor (1600);
    EXPECT_EQ (count.started, 0) << "closed within 1500 ms";
    {
        Editor stays (*rig);
        EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return count.started == 1; }));
    }
    settings.setCheckForUpdatesOnStartup (false);
    {
        Editor off (*rig);
        qs::test::pumpMessagesFor (1700);
    }
    EXPECT_EQ (count.started, 1) << "setting off";
    // The settings object is shared by the whole process, so the value found at the start is put
    // back.
    settings.setCheckForUpdatesOnStartup (wasOn);
}

// The join must not happen while the state's mutex is held: the worker needs that mutex to finish,
// so each would wait for the other for ever.
TEST (EditorUpdateJob, ClosingJoinsAWorkerThatNeedsTheCheckersLock)
{
    auto& state = qs::core::UpdateChecker::sharedState();
    std::promise<void> release;
    auto go = release.get_future().share();
    {
        const std::lock_guard<std::mutex> lock (state.mutex);
        // Assigning to a std::thread that is still joinable ends the program, so an earlier worker
        // must be gone.
        ASSERT_FALSE (state.worker.joinable());
        // As a worker finishing its check: it takes the lock before it ends.
        state.worker = std::thread (
            [&state, go]
            {
                go.wait();
                const std::lock_guard<std::mutex> inner (state.mutex);
            });
    }
    // Joining blocks until the worker ends, so it runs on another thread and leaves this one free
    // to release the worker.
    auto joined = std::async (std::launch::async, [] { qs::gui::StartupUpdateCheck::joinRunningCheck(); });
    // Gives the other thread time to be waiting in the join before the worker asks for the lock.
    juce::Thread::sleep (50);
    release.set_value();
    EXPECT_EQ (joined.wait_for (std::chrono::seconds (30)), std::future_status::ready);
    const std::lock_guard<std::mutex> lock (state.mutex);
    EXPECT_FALSE (state.worker.joinable());
}

namespace
{
// A processor history advanced one 30 ms tick (1440 samples at 48 kHz) at a time and fed to a
// loudness view through the job's feed, beside a meter given the same audio directly.
struct LoudnessFeed
{
    explicit LoudnessFeed (int bufferLength)
    {
        // The last argument zeroes the new buffer, so samples read from before the first tick are
        // silence.
        history.buffer.setSize (2, qs::core::SampleHistory::length, false, true);
        visualiser.setMode (0, (int)qs::gui::VisualizerMode::loudness);
        visualiser.setLinked (true);
        visualiser.setBufferLength (bufferLength);
        visualiser.setSampleRate (48000.0f);
        direct.prepare (48000.0);
        left.resize ((size_t)Job::feedLength);
        right.resize ((size_t)Job::feedLength);
    }

    // The history is written before the feed reads it, and the frame is awaited so that the
    // readouts include this tick before the next one begins. The sine's phase runs on from tick to
    // tick, through silent ones too, so block edges add no clicks.
    void tick (float amplitude)
    {
        float block[tickLength];
        for (auto& x : block)
            x = amplitude *
                (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double)n++ / 48000.0);
        history.write (block, block, tickLength);
        direct.add (block, block, tickLength);
        const auto s = visualiser.getSettings();
        Job::feedFromHistory (history, position,
                              Job::samplesNeeded ((int)s.modes[0], (int)s.modes[1], s.linked, s.bufferLength,
                                                  s.fftLength, s.waveformSync),
                              left.data(), right.data(), visualiser);
        ASSERT_TRUE (visualiser.waitForFrame (5000, qs::test::pumpOneMessage));
    }

    static constexpr int tickLength = 1440;
    // The order of these members matters: the store is built on this file and the visualiser on
    // the store, and they are destroyed in reverse.
    juce::TemporaryFile settingsFile{".json"};
    qs::SettingsManager store{settingsFile.getFile()};
    qs::gui::VisualizerComponent visualiser{store};
    qs::core::SampleHistory history;
    qs::gui::LoudnessMeter direct;
    std::uint64_t position = 0;
    long long n = 0;
    std::vector<float> left, right;
};
} // namespace

TEST (EditorUpdateJob, VisualiserLoudnessCountsEachSampleOnceAtAnyBufferLength)
{
    const float tone = std::pow (10.0f, -20.0f / 20.0f);
    // One length is far below a tick, the other far above. Feeding just the view's length would
    // drop 1440 - 256 = 1184 samples per tick at 256, and would count the same samples again and
    // again at 16384, which spans more than eleven ticks.
    for (int bufferLength : {256, 16384})
    {
        SCOPED_TRACE (bufferLength);
        LoudnessFeed feed (bufferLength);
        for (int t = 0; t < 100; ++t) // 3 s
            feed.tick (tone);
        const auto& readouts = feed.visualiser.getReadouts();
        EXPECT_NEAR (readouts.integratedLufs.load(), feed.direct.integrated(), 0.1);
        EXPECT_NEAR (readouts.momentaryLufs.load(), feed.direct.momentary(), 0.1);

        // From silence the momentary reading reaches the tone's within its 400 ms window.
        LoudnessFeed step (bufferLength);
        for (int t = 0; t < 34; ++t)
            step.tick (0.0f);
        // 14 ticks are 420 ms, so the 400 ms window has left the silence behind and can be
        // compared with the steady tone's reading.
        for (int t = 0; t < 14; ++t) // 0.42 s
            step.tick (tone);
        EXPECT_NEAR (step.visualiser.getReadouts().momentaryLufs.load(), feed.direct.momentary(), 1.0);
    }
}
