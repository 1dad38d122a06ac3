/*
 * Exercises the visualiser component as a whole, from its settings to its finished picture. Modes
 * and lengths set on the component go into the settings store, and a view put into the store comes
 * back to the component. Samples enter through pushSamples, land in a ring and are turned into
 * frames by a separate render thread, so a test pushes first, then waits for a frame and only then
 * looks at pixels, readouts or frame times. While waiting, pumpOneMessage keeps the message queue
 * served; a wait without it leaves the message thread blocked.
 */
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/visualiser/VisualizerComponent.h"
#include "state/SettingsManager.h"
#include "support/AllocationCounter.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"

#include <atomic>
#include <thread>

using namespace qs::gui;

namespace
{
struct VisualizerFixture : ::testing::Test
{
    VisualizerFixture()
    {
        // The look and feel is set after construction and has to be taken off again before the
        // component goes, which the destructor does in that order.
        visualizer = std::make_unique<VisualizerComponent> (store);
        visualizer->setLookAndFeel (&laf);
        visualizer->setBounds (0, 0, 800, 115);
    }
    ~VisualizerFixture() override
    {
        visualizer->setLookAndFeel (nullptr);
        visualizer.reset();
    }

    // Feeds a long signal in blocks of at most 4096 samples: 8192 samples make two blocks, 5000
    // make one of 4096 and one of 904. The length comes from l alone, so r must be at least as
    // long.
    void push (const std::vector<float>& l, const std::vector<float>& r)
    {
        for (size_t at = 0; at < l.size(); at += 4096)
            visualizer->pushSamples (l.data() + at, r.data() + at,
                                     (int)std::min<size_t> (4096, l.size() - at));
    }

    // Members are destroyed in reverse order, so the store is gone before its temporary file is,
    // and both the store and the look and feel outlive the component that refers to them.
    juce::TemporaryFile settingsFile{".json"};
    qs::SettingsManager store{settingsFile.getFile()};
    qsCustomLookAndFeel laf;
    std::unique_ptr<VisualizerComponent> visualizer;
};

} // namespace

TEST_F (VisualizerFixture, ViewChangesGoToTheSettingsStoreAndTheStoreChangesTheView)
{
    visualizer->setMode (1, (int)VisualizerMode::spectrogram);
    // 8000 is no power of two; the view is expected to hold 8192 (2 to the power of 13), not the
    // number passed in.
    visualizer->setFftLength (8000);
    visualizer->setWaveformSync (true);
    // Reads the view back from the store's text, so the checks below cover the text form as well
    // as the setters.
    auto stored = VisualizerSettings::fromText (store.getVisualizerView());
    EXPECT_EQ (stored.modes[1], VisualizerMode::spectrogram);
    EXPECT_EQ (stored.fftLength, 8192);
    EXPECT_TRUE (stored.waveformSync);
    EXPECT_EQ (visualizer->modeBoxes[1].getText(), "spectrogram");

    // A host state brings another view.
    VisualizerSettings other;
    other.modes = {VisualizerMode::loudness, VisualizerMode::polar};
    other.bufferLength = 512;
    // No message is pumped between this call and the checks, so the component has to take the new
    // view over before the call returns.
    store.setVisualizerView (other.toText());
    EXPECT_EQ (visualizer->getMode (0), (int)VisualizerMode::loudness);
    EXPECT_EQ (visualizer->getMode (1), (int)VisualizerMode::polar);
    EXPECT_EQ (visualizer->getBufferLength(), 512);
    EXPECT_FALSE (visualizer->isWaveformSynced());
    EXPECT_EQ (visualizer->bufferBox.getSelectedId(), 512);

    // A new visualiser starts from the stored view; unusable input changes nothing.
    VisualizerComponent second (store);
    EXPECT_EQ (second.getSettings(), other);
    // Modes outside the valid range, above or below, must leave the loudness mode of the stored
    // view in place.
    second.setMode (0, 8);
    second.setMode (0, -1);
    EXPECT_EQ (second.getMode (0), (int)VisualizerMode::loudness);
}

TEST_F (VisualizerFixture, LinkedHalvesShowTheLeftHalfsMode)
{
    visualizer->setMode (0, (int)VisualizerMode::goniometer);
    visualizer->setMode (1, (int)VisualizerMode::spectrum);
    visualizer->setLinked (true);
    EXPECT_TRUE (visualizer->isLinked());
    // The right half was set to spectrum just before; linking makes it report the left half's
    // mode, and its box is disabled because a choice there would have no effect of its own.
    EXPECT_EQ (visualizer->getMode (1), (int)VisualizerMode::goniometer);
    EXPECT_FALSE (visualizer->modeBoxes[1].isEnabled());
    visualizer->setMode (0, (int)VisualizerMode::loudness);
    EXPECT_EQ (visualizer->getMode (1), (int)VisualizerMode::loudness);
    // With loudness on both halves the buffer length is all the view asks for; the spectrum picked
    // earlier for the right half must not raise that number.
    EXPECT_EQ (visualizer->getSettings().samplesNeeded(), visualizer->getBufferLength());
    visualizer->setLinked (false);
    EXPECT_TRUE (visualizer->modeBoxes[1].isEnabled());
}

TEST_F (VisualizerFixture, MaximiseButtonCallsTheInstalledCallback)
{
    int calls = 0;
    visualizer->setMaximiseCallback ([&calls] { ++calls; });
    // triggerClick posts the click as a message instead of running it at once, so the callback is
    // seen only after messages have been pumped.
    visualizer->maximiseButton.triggerClick();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&calls] { return calls == 1; }));
    EXPECT_TRUE (visualizer->maximiseButton.getToggleState()); // its icon now points the other way
}

TEST_F (VisualizerFixture, PushSamplesFromAnotherThreadNeitherAllocatesNorWaitsForTheRenderThread)
{
    visualizer->setMode (0, (int)VisualizerMode::spectrum);
    visualizer->setMode (1, (int)VisualizerMode::loudness);
    const auto sine = qs::test::makeSine (1000.0, 48000.0, 16384, 0.5f);
    std::atomic<bool> done{false};
    // Starts at 1 so that the check for zero fails unless the thread really stored its count.
    std::size_t allocations = 1;
    std::thread audio (
        [&]
        {
            // Created inside the thread's function, so that starting the thread is not part of the
            // count.
            const qs::test::AllocationCounter counter;
            // The offset into the left channel is a multiple of 128 below 16000, at most 15872, so
            // a block ends by sample 16128 and stays within the 16384 of the sine.
            for (int block = 0; block < 2000; ++block)
                visualizer->pushSamples (sine.data() + (block * 256) % 16000, sine.data(), 256);
            // The wrapped offsets above leave jumps in the left channel. One unbroken run of 16384
            // samples follows them, so that the spectrum read at the end is that of a clean tone.
            visualizer->pushSamples (sine.data(), sine.data(), 16384);
            allocations = counter.count();
            done = true;
        });
    // The render thread keeps drawing meanwhile.
    while (!done)
        ASSERT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    // allocations is a plain variable; joining the thread is what makes its value readable here.
    audio.join();
    EXPECT_EQ (allocations, 0u);
    ASSERT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    // The fixture sets no sample rate, so this also relies on the component starting at 48 kHz: at
    // 44.1 kHz the same samples would read as about 919 Hz.
    EXPECT_NEAR (visualizer->getReadouts().spectrumPeakHz.load(), 1000.0f, 12.0f);
}

TEST_F (VisualizerFixture, RendersOnItsOwnNamedThreadThatStopsWithTheComponent)
{
    EXPECT_EQ (visualizer->getRenderThreadName(), "VisualizerRenderThread");
    EXPECT_TRUE (visualizer->isRenderThreadRunning());
    EXPECT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    // A component whose thread is gone draws no more frames; the destructor joins it.
    visualizer->setLookAndFeel (nullptr);
    visualizer.reset();
    // The replacement gets neither bounds nor the look and feel, and is still expected to finish a
    // frame.
    visualizer = std::make_unique<VisualizerComponent> (store);
    EXPECT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
}

TEST_F (VisualizerFixture, PauseHoldsThePicture)
{
    visualizer->setMode (0, (int)VisualizerMode::waveform);
    const auto sine = qs::test::makeSine (200.0, 48000.0, 8192, 0.7f);
    push (sine, sine);
    ASSERT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    visualizer->setPaused (true);
    EXPECT_TRUE (visualizer->isPaused());
    // A frame begun before the pause may still arrive, so one more is awaited before the reference
    // picture is taken.
    ASSERT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    const auto held = qs::test::renderComponent (*visualizer);

    const auto noise = qs::test::makeNoise (8192, 0.9f, 7);
    push (noise, noise);
    ASSERT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    EXPECT_EQ (qs::test::countDifferingPixels (qs::test::renderComponent (*visualizer), held), 0);

    // Nothing is pushed after this, so the changed picture has to come from the noise that arrived
    // during the pause.
    visualizer->setPaused (false);
    ASSERT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    EXPECT_GT (qs::test::countDifferingPixels (qs::test::renderComponent (*visualizer), held), 100);
}

TEST_F (VisualizerFixture, PushSamplesKeepsTheNewestOfALongRunAndOnlyTheNewOnesOfAnOverlap)
{
    // Each sample's value is its index, so a value read back tells which sample it was.
    std::vector<float> ramp (20000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float)i;
    const auto& ring = visualizer->getSampleRing();
    // Of 20000 samples the newest 16384 are kept, those from index 3616 to 19999, and the written
    // count grows by what was kept, not by what was offered.
    visualizer->pushSamples (ramp.data(), ramp.data(), (int)ramp.size());
    EXPECT_EQ (ring.getWrittenCount(), 16384u);
    float l[2], r[2];
    ASSERT_EQ (ring.readNewest (l, r, 2), 2);
    EXPECT_EQ (l[0], 19998.0f);
    EXPECT_EQ (l[1], 19999.0f);

    // A window of 8 of which the last 3 are new appends those 3; a count of 0 new appends nothing.
    visualizer->pushSamples (ramp.data() + 100, ramp.data() + 100, 8, 3);
    EXPECT_EQ (ring.getWrittenCount(), 16387u);
    float tail[4], unused[4];
    ASSERT_EQ (ring.readNewest (tail, unused, 4), 4);
    EXPECT_EQ (std::vector<float> (tail, tail + 4), (std::vector<float>{19999.0f, 105.0f, 106.0f, 107.0f}));
    visualizer->pushSamples (ramp.data(), ramp.data(), 8, 0);
    // A negative number of new samples counts as none.
    visualizer->pushSamples (ramp.data(), ramp.data(), 8, -5);
    EXPECT_EQ (ring.getWrittenCount(), 16387u);
}

TEST_F (VisualizerFixture, MessageThreadRunsWhileAFrameIsDrawn)
{
    visualizer->setMode (0, (int)VisualizerMode::waveform);
    visualizer->setMode (1, (int)VisualizerMode::spectrum);
    std::atomic<int> asked{0}, answered{0};
    // A message posted while a frame is drawn runs before the frame is handed over: the render
    // thread holds no lock of the message thread's.
    visualizer->setShapesDrawnHook (
        [&]
        {
            // Shared with the posted message, which may run after the wait has timed out and this
            // function has returned.
            auto ran = std::make_shared<juce::WaitableEvent>();
            juce::MessageManager::callAsync ([ran] { ran->signal(); });
            ++asked;
            if (ran->wait (2000))
                ++answered;
        });
    const auto sine = qs::test::makeSine (300.0, 48000.0, 8192, 0.5f);
    for (int frame = 0; frame < 3; ++frame)
    {
        push (sine, sine);
        ASSERT_TRUE (visualizer->waitForFrame (10000, qs::test::pumpOneMessage));
    }
    // The hook refers to the two counters of this test, so it is taken off before they go out of
    // scope.
    visualizer->setShapesDrawnHook ({});
    // More than three frames may be drawn during the waits, hence a lower bound here and a
    // comparison of the two counters below.
    EXPECT_GE (asked.load(), 3);
    EXPECT_EQ (answered.load(), asked.load());
    EXPECT_GT (visualizer->getLastFrameTimes().texts, 0);
}

// Frames, text and all, are drawn while the message thread serves nothing: a busy or slow message
// thread delays only their painting.
TEST_F (VisualizerFixture, FramesAreDrawnWhileTheMessageThreadIsBusy)
{
    visualizer->setMode (0, (int)VisualizerMode::waveform);
    visualizer->setMode (1, (int)VisualizerMode::spectrum);
    const auto sine = qs::test::makeSine (300.0, 48000.0, 8192, 0.5f);
    for (int frame = 0; frame < 3; ++frame)
    {
        push (sine, sine);
        // A frame that needed the message thread would run into the time limit here, as this wait
        // is given nothing that pumps messages.
        EXPECT_TRUE (visualizer->waitForFrame (10000)) << frame;
    }
    // A render thread stuck on the message thread finishes once that serves its queue again.
    ASSERT_TRUE (visualizer->waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    EXPECT_GT (visualizer->getLastFrameTimes().texts, 0);
}
