#include "processor/QsEffectAudioProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// A host that builds and destroys its plug-ins on a thread of its own while the message thread
// runs the parameter tree's flushes and the triggers' poller: neither side waits for ever, and the
// processor built there works (the thread sanitizer watches the listener lists).
TEST (ConstructionLock, AProcessorBuiltAndDestroyedOnAHostThreadWhileTheMessageThreadRuns)
{
    std::unique_ptr<QsEffectAudioProcessor> processor;
    std::atomic<int> step{0};
    std::thread host (
        [&]
        {
            for (int round = 0; round < 3; ++round)
            {
                auto built = std::make_unique<QsEffectAudioProcessor>();
                built->prepareToPlay (48000.0, 256);
                juce::AudioBuffer<float> buffer (2, 256);
                buffer.clear();
                juce::MidiBuffer midi;
                built->processBlock (buffer, midi);
                built.reset();
            }
            processor = std::make_unique<QsEffectAudioProcessor>();
            step = 1;
            while (step.load() != 2)
                std::this_thread::yield();
            processor.reset();
            step = 3;
        });
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return step.load() == 1; }));
    auto* gain = processor->parameters.getParameter ("inputGain");
    ASSERT_NE (gain, nullptr);
    gain->setValueNotifyingHost (0.75f);
    juce::ignoreUnused (processor->parameters.copyState());
    EXPECT_FLOAT_EQ (gain->getValue(), 0.75f);
    step = 2;
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return step.load() == 3; }));
    host.join();
}
