// The loopers heard through the processor while their panels and the host reach them from other
// threads: a peak scan never silences a block, and a command carried by an audio block neither
// allocates nor waits there.
#include "processor/ProcessorTestRig.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using qs::test::ProcessorRig;

namespace
{
constexpr double rate = 48000.0;

float blockPeak (const juce::AudioBuffer<float>& out, int from, int n)
{
    return out.getMagnitude (0, from, n);
}
} // namespace

TEST (LoopersInTheProcessor, PeaksBuiltOnAnotherThreadNeverSilenceThePlayingLoop)
{
    struct Case
    {
        int mode;
        const char* record;
        const char* play;
        std::function<void (qs::core::DSPChain&)> scan;
    };
    const Case cases[] = {
        {0, "looperRecord", "looperPlay", [] (qs::core::DSPChain& c) { c.looper.buildOverview (800); }},
        {1, "advLoopRecord", "advLoopPlay",
         [] (qs::core::DSPChain& c) { c.advancedLooper.buildSlotOverview (0, 800); }},
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig;
        rig.set ("limiterEnabled", 0.0f);
        rig->dspChain.looperMode = c.mode;
        rig.press (c.record);
        rig.render (qs::test::makeSine (440.0, rate, 20 * 48000, 0.25f), 512);
        rig.press (c.play);
        rig.render (std::vector<float> (4096, 0.0f), 256); // past the fade-in

        // The panel rebuilds the peaks of the 20-second loop back to back, as fast as it can.
        std::atomic<bool> stop{false};
        std::atomic<int> scans{0};
        std::thread panel (
            [&]
            {
                while (!stop.load())
                {
                    c.scan (rig->dspChain);
                    scans.fetch_add (1);
                }
            });
        while (scans.load() == 0)
            std::this_thread::yield();
        const auto out = rig.render (std::vector<float> (300 * 256, 0.0f), 256);
        stop = true;
        panel.join();

        int silent = 0;
        for (int b = 0; b < 300; ++b)
            if (blockPeak (out, b * 256, 256) < 0.2f)
                ++silent;
        EXPECT_EQ (silent, 0) << "looper mode " << c.mode << ", " << scans.load() << " scans";
        EXPECT_GT (scans.load(), 1) << c.mode;
    }
}

TEST (LoopersInTheProcessor, ARecordCommandCarriedByAnAudioBlockAllocatesAndWaitsForNothing)
{
    // A loaded file shorter than the capacity leaves a buffer the recording must grow.
    qs::test::ScratchFolder folder;
    juce::AudioBuffer<float> mono (1, 24000);
    const auto tone = qs::test::makeSine (220.0, rate, 24000, 0.4f);
    mono.copyFrom (0, 0, tone.data(), (int)tone.size());
    ASSERT_TRUE (qs::test::writeWav (folder.file ("short.wav"), mono, rate));

    struct Case
    {
        int mode;
        const char* record;
        std::function<bool (qs::core::DSPChain&, const juce::File&)> load;
        std::function<juce::ScopedLock (qs::core::DSPChain&)> holdLock;
        std::function<int (qs::core::DSPChain&)> state, length, channels;
    };
    const Case cases[] = {
        {0, "looperRecord",
         [] (qs::core::DSPChain& c, const juce::File& f) { return c.looper.loadAudioFile (f); },
         [] (qs::core::DSPChain& c) { return c.looper.holdBufferLock(); },
         [] (qs::core::DSPChain& c) { return c.looper.getState(); },
         [] (qs::core::DSPChain& c) { return c.looper.getLoopLength(); },
         [] (qs::core::DSPChain& c) { return c.looper.getLoop().buffer.getNumChannels(); }},
        {1, "advLoopRecord",
         [] (qs::core::DSPChain& c, const juce::File& f) { return c.advancedLooper.loadSlotFile (0, f); },
         [] (qs::core::DSPChain& c) { return c.advancedLooper.holdLock(); },
         [] (qs::core::DSPChain& c) { return c.advancedLooper.getSlotState (0); },
         [] (qs::core::DSPChain& c) { return c.advancedLooper.getSlot (0).loop.loopLength.load(); },
         [] (qs::core::DSPChain& c) { return c.advancedLooper.getSlot (0).loop.buffer.getNumChannels(); }},
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig (rate, 256);
        rig->setNonRealtime (false);
        rig.set ("limiterEnabled", 0.0f);
        auto& chain = rig->dspChain;
        chain.looperMode = c.mode;
        ASSERT_TRUE (c.load (chain, folder.file ("short.wav"))) << c.mode;
        ASSERT_EQ (c.channels (chain), 1) << c.mode;
        rig.render (std::vector<float> (2048, 0.0f), 256); // warm-up

        // The host's audio thread carries the command while the message thread holds the
        // looper's lock (a save, a load): the block must neither wait for it nor allocate.
        const juce::String record (c.record); // made here: the host's identifiers exist beforehand
        std::atomic<bool> done{false};
        std::size_t allocations = 0;
        std::thread audio;
        {
            const auto held = c.holdLock (chain);
            audio = std::thread (
                [&]
                {
                    juce::AudioBuffer<float> block (2, 256);
                    juce::MidiBuffer midi;
                    block.clear();
                    qs::test::AllocationCounter counter;
                    rig.set (record, 1.0f);
                    rig->processBlock (block, midi);
                    rig.set (record, 0.0f);
                    rig->processBlock (block, midi);
                    allocations = counter.count();
                    done = true;
                });
            const auto until = juce::Time::getMillisecondCounter() + 2000;
            while (!done.load() && juce::Time::getMillisecondCounter() < until)
                juce::Thread::sleep (1);
            EXPECT_TRUE (done.load()) << "the audio thread waited for the lock, mode " << c.mode;
        }
        audio.join();
        EXPECT_EQ (allocations, 0u) << c.mode;

        // The message thread grows the buffer and starts the recording; blocks then record.
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return c.state (chain) == 1; })) << c.mode;
        EXPECT_EQ (c.channels (chain), 2) << c.mode;
        rig.render (qs::test::makeSine (440.0, rate, 12800, 0.25f), 256);
        rig.press (c.record);
        EXPECT_EQ (c.state (chain), 0) << c.mode;
        EXPECT_EQ (c.length (chain), 12800) << c.mode;
    }
}
