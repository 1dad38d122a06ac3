#include "processor/QsEffectAudioProcessor.h"
#include "support/BareProcessor.h"
#include "support/MessageLoop.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The threads a host owns: it builds, prepares, saves and destroys its plug-ins on whatever thread
// it likes, while its message thread waits for that thread, is busy elsewhere or has stopped. Each
// pattern runs with the processor and with a plain juce::AudioProcessor as the control.
namespace
{
struct Kind
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioProcessor>()> make;
};

const Kind kinds[]{
    {"plain", [] { return std::make_unique<qs::test::BareProcessor>(); }},
    {"tormivex2", [] { return std::make_unique<QsEffectAudioProcessor>(); }},
};

constexpr int endsWithinMs = 20000;

// Runs work on a thread of its own while the calling thread serves no message; whether it ended
// within the time. Work that waits for the message thread is let finish afterwards.
bool endsWithoutTheMessageLoop (const std::function<void()>& work,
                                const std::function<void()>& beforeServing = {})
{
    std::atomic<bool> done{false};
    std::thread worker (
        [&]
        {
            work();
            done = true;
        });
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)endsWithinMs;
    while (!done.load() && juce::Time::getMillisecondCounter() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const bool ended = done.load();
    if (beforeServing)
        beforeServing();
    if (!ended)
        qs::test::pumpMessagesUntil ([&] { return done.load(); });
    worker.join();
    return ended;
}

void runBlocks (juce::AudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

// A device that exists only to be started by a thread of the test.
class StillDevice : public juce::AudioIODevice
{
public:
    StillDevice() : juce::AudioIODevice ("still", "test") {}
    juce::StringArray getOutputChannelNames() override { return {"L", "R"}; }
    juce::StringArray getInputChannelNames() override { return {"L", "R"}; }
    juce::Array<double> getAvailableSampleRates() override { return {48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256}; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return juce::BigInteger (3); }
    juce::BigInteger getActiveInputChannels() const override { return juce::BigInteger (3); }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};
} // namespace

// Each entry point on a worker that the message thread joins: none waits for the message thread.
TEST (HostThreads, EntryPointsOnAWorkerTheMessageThreadJoinsEnd)
{
    struct Pattern
    {
        const char* what;
        bool builtThere, destroyedThere;
    };
    const Pattern patterns[]{
        {"built, prepared, saved, restored and destroyed there", true, true},
        {"prepared, saved and restored there", false, false},
        {"destroyed there", false, true},
    };
    for (const auto& kind : kinds)
        for (const auto& pattern : patterns)
        {
            std::unique_ptr<juce::AudioProcessor> processor;
            if (!pattern.builtThere)
                processor = kind.make();
            const bool ended = endsWithoutTheMessageLoop (
                [&]
                {
                    if (pattern.builtThere)
                        processor = kind.make();
                    if (pattern.builtThere || !pattern.destroyedThere)
                    {
                        processor->prepareToPlay (48000.0, 256);
                        runBlocks (*processor, 2);
                        juce::MemoryBlock state;
                        processor->getStateInformation (state);
                        processor->setStateInformation (state.getData(), (int)state.getSize());
                        processor->releaseResources();
                    }
                    if (pattern.destroyedThere)
                        processor.reset();
                });
            EXPECT_TRUE (ended) << kind.name << ": " << pattern.what;
            processor.reset();
        }
}

// JUCE's own player, started from a device's thread, prepares the processor under the player's
// lock; the message thread's setProcessor waits for that lock, so the preparation must not wait
// for the message thread.
TEST (HostThreads, APlayerStartedFromADeviceThreadNeedsNoMessageThread)
{
    for (const auto& kind : kinds)
    {
        auto processor = kind.make();
        juce::AudioProcessorPlayer player;
        player.setProcessor (processor.get());
        StillDevice device;
        const bool ended = endsWithoutTheMessageLoop (
            [&]
            {
                player.audioDeviceAboutToStart (&device);
                juce::AudioBuffer<float> in (2, 256), out (2, 256);
                in.clear();
                for (int block = 0; block < 4; ++block)
                    player.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2,
                                                             out.getArrayOfWritePointers(), 2, 256, {});
            });
        EXPECT_TRUE (ended) << kind.name;
        player.setProcessor (nullptr);
        player.audioDeviceStopped();
    }
}

// A message thread whose loop has stopped for good (after a quit, or a plug-in's message thread
// that ended): a host thread still prepares and destroys.
TEST (HostThreads, PrepareAndDestroyEndAfterTheMessageLoopStopped)
{
    auto* manager = juce::MessageManager::getInstance();
    for (const auto& kind : kinds)
    {
        auto processor = kind.make();
        // The message thread becomes one that serves nothing more until the test is over.
        juce::WaitableEvent over;
        std::atomic<bool> claimed{false};
        std::thread stopped (
            [&]
            {
                manager->setCurrentThreadAsMessageThread();
                claimed = true;
                over.wait (-1);
            });
        while (!claimed.load())
            std::this_thread::yield();
        const bool ended = endsWithoutTheMessageLoop (
            [&]
            {
                processor->prepareToPlay (44100.0, 512);
                runBlocks (*processor, 2);
                processor.reset();
            },
            [&] { manager->setCurrentThreadAsMessageThread(); });
        over.signal();
        stopped.join();
        EXPECT_TRUE (ended) << kind.name;
    }
}

// A host that selects a snapshot and saves at once, on its own thread or on the message thread,
// saves the selected snapshot's sound, with the sound it left in its slot.
TEST (HostThreads, ASnapshotSelectedAndSavedAtOnceIsTheSoundSaved)
{
    for (const bool onHostThread : {false, true})
    {
        SCOPED_TRACE (onHostThread ? "host thread" : "message thread");
        QsEffectAudioProcessor source;
        source.prepareToPlay (48000.0, 256);
        auto* gain = source.parameters.getParameter ("outputGain");
        ASSERT_NE (gain, nullptr);
        const auto defaultGain = gain->getDefaultValue();
        const auto soundOfA = defaultGain > 0.5f ? 0.1f : 0.9f;
        gain->setValueNotifyingHost (soundOfA);

        juce::MemoryBlock saved;
        const auto selectAndSave = [&]
        {
            source.parameters.getParameter ("selectSlotB")->setValueNotifyingHost (1.0f);
            source.getStateInformation (saved);
        };
        if (onHostThread)
            ASSERT_TRUE (endsWithoutTheMessageLoop (selectAndSave));
        else
            selectAndSave();

        QsEffectAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int)saved.getSize());
        EXPECT_EQ (restored.snapshotManager.getCurrentSlot(), 1);
        EXPECT_NEAR (restored.parameters.getParameter ("outputGain")->getValue(), defaultGain, 1.0e-6f);
        const auto slotA = restored.snapshotManager.getSlot (0);
        ASSERT_TRUE (slotA.has_value());
        float inSlotA = -1.0f;
        for (const auto& [id, value] : slotA->parameters)
            if (id == "outputGain")
                inSlotA = value;
        EXPECT_NEAR (inSlotA, soundOfA, 1.0e-6f);

        // The switch then ends as usual, on the sound saved.
        EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return source.snapshotManager.isIdle(); }));
        EXPECT_EQ (source.snapshotManager.getCurrentSlot(), 1);
        EXPECT_NEAR (gain->getValue(), defaultGain, 1.0e-6f);
    }
}

// The tree is wired once, at construction: a processor built, prepared again and again and
// destroyed on a host thread while the message thread runs its loop (the tree's flushes, the
// triggers' poller) follows the message thread's changes without another preparation, and
// nothing it shares with the message thread is touched by both unguarded (the thread sanitizer
// watches).
TEST (HostThreads, AProcessorWiredAtConstructionFollowsTheMessageThreadWhateverThreadPreparesIt)
{
    std::unique_ptr<QsEffectAudioProcessor> processor;
    std::atomic<int> step{0};
    std::thread host (
        [&]
        {
            processor = std::make_unique<QsEffectAudioProcessor>();
            for (int round = 0; round < 3; ++round)
            {
                processor->prepareToPlay (round == 1 ? 44100.0 : 48000.0, 256);
                runBlocks (*processor, 2);
            }
            step = 1;
            while (step.load() != 2)
                std::this_thread::yield();
            processor.reset();
            step = 3;
        });
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return step.load() == 1; }));

    auto* bands = processor->parameters.getParameter ("geq1Bands");
    ASSERT_NE (bands, nullptr);
    const int before = processor->dspChain.eq1Graphic.getBandCount();
    const float other = bands->getValue() > 0.5f ? 0.0f : 1.0f;
    bands->setValueNotifyingHost (other);
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [&] { return processor->dspChain.eq1Graphic.getBandCount() != before; }));
    juce::ignoreUnused (processor->parameters.copyState());

    step = 2;
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return step.load() == 3; }));
    host.join();
}
