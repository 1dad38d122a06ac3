#include "core/MessageThreadTrigger.h"
#include "dsp/core/TransitionFade.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using qs::core::MessageThreadTrigger;

namespace
{
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

TEST (MessageThreadTrigger, TriggerFromAnotherThreadAllocatesNothingAndRunsOnceOnTheMessageThread)
{
    std::atomic<int> runs{0};
    std::atomic<bool> ranOnMessageThread{false};
    MessageThreadTrigger trigger (
        [&]
        {
            ranOnMessageThread = onMessageThread();
            ++runs;
        });

    std::size_t allocations = 1;
    std::thread worker (
        [&]
        {
            qs::test::AllocationCounter counter;
            for (int i = 0; i < 100; ++i)
                trigger.trigger();
            allocations = counter.count();
        });
    worker.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (runs.load(), 0); // nothing runs until the message loop does
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return runs.load() > 0; }));
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (runs.load(), 1); // repeated triggers coalesce
    EXPECT_TRUE (ranOnMessageThread.load());
    EXPECT_FALSE (trigger.isPending());
}

// After a quiet while the poller slows down; a request is still served, and one after another.
TEST (MessageThreadTrigger, RequestsAfterAQuietWhileAreStillServed)
{
    std::atomic<int> runs{0};
    MessageThreadTrigger trigger ([&] { ++runs; });
    for (int round = 1; round <= 3; ++round)
    {
        qs::test::pumpMessagesFor (MessageThreadTrigger::pollsBeforeIdle *
                                       MessageThreadTrigger::pollIntervalMs +
                                   4 * MessageThreadTrigger::idlePollIntervalMs);
        std::thread worker ([&] { trigger.trigger(); });
        worker.join();
        EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return runs.load() == round; })) << round;
    }
}

// With nothing to serve the poller stops altogether; a request from another thread wakes it, and
// it stops again once things are quiet.
TEST (MessageThreadTrigger, AQuietPollerStopsAndTheNextRequestWakesIt)
{
    std::atomic<int> runs{0};
    MessageThreadTrigger trigger ([&] { ++runs; });
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([] { return MessageThreadTrigger::isPollerAsleep(); }))
            << round;
        std::thread worker ([&] { trigger.trigger(); });
        worker.join();
        EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return runs.load() == round; })) << round;
    }
}

// A request whose sender still saw the poller awake, made as the poller decides to sleep: it wakes
// nobody, so the poller must look once more after saying it sleeps.
TEST (MessageThreadTrigger, ARequestMadeAsThePollerFallsAsleepIsServed)
{
    static MessageThreadTrigger* late = nullptr;
    static std::atomic<int> requests{0};
    std::atomic<int> runs{0};
    MessageThreadTrigger trigger ([&] { ++runs; });
    late = &trigger;
    requests = 0;
    MessageThreadTrigger::beforePollerSleeps = []
    {
        if (requests.fetch_add (1) == 0)
            late->trigger();
    };
    const auto served = qs::test::pumpMessagesUntil ([&] { return runs.load() == 1; });
    MessageThreadTrigger::beforePollerSleeps = nullptr;
    EXPECT_TRUE (served);
    EXPECT_GE (requests.load(), 1);
}

TEST (MessageThreadTrigger, CancelledOrDestroyedRequestsNeverRun)
{
    int runs = 0;
    {
        MessageThreadTrigger trigger ([&] { ++runs; });
        trigger.trigger();
        trigger.cancelPending();
        qs::test::pumpMessagesFor (30);
        EXPECT_EQ (runs, 0);
        trigger.trigger();
    }
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (runs, 0);
}

TEST (MessageThreadTrigger, HandleNowRunsAPendingRequestOnceOnTheCallingThread)
{
    std::vector<bool> onMessage;
    MessageThreadTrigger trigger ([&] { onMessage.push_back (onMessageThread()); });
    trigger.handleNowIfNeeded();
    EXPECT_TRUE (onMessage.empty());

    std::thread worker (
        [&]
        {
            trigger.trigger();
            trigger.handleNowIfNeeded();
            trigger.handleNowIfNeeded();
        });
    worker.join();
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (onMessage, std::vector<bool>{false});
}

TEST (MessageThreadTrigger, EveryRegisteredTriggerIsServedAndOneMayGoInItsOwnHandler)
{
    int firstRuns = 0, thirdRuns = 0;
    MessageThreadTrigger first ([&] { ++firstRuns; });
    std::unique_ptr<MessageThreadTrigger> second;
    second = std::make_unique<MessageThreadTrigger> ([&] { second.reset(); });
    MessageThreadTrigger third ([&] { ++thirdRuns; });

    first.trigger();
    second->trigger();
    third.trigger();
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return firstRuns == 1 && thirdRuns == 1 && second == nullptr; }));
}

TEST (MessageThreadTrigger, FadeRunOnAnAudioThreadHandsItsChangeToTheMessageThreadWithoutAllocating)
{
    qs::dsp::TransitionFade fade;
    std::atomic<bool> changed{false}, changedOnMessageThread{false};
    ASSERT_TRUE (fade.tryStart (
        [&]
        {
            changedOnMessageThread = onMessageThread();
            changed = true;
        }));

    std::size_t allocations = 1;
    std::thread audio (
        [&]
        {
            std::vector<float> block (128, 1.0f);
            qs::test::AllocationCounter counter;
            for (int i = 0; i < 4; ++i)
                fade.process (block.data(), (int)block.size(), nullptr);
            allocations = counter.count();
        });
    audio.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (fade.state.load(), qs::dsp::TransitionFade::silent);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return changed.load(); }));
    EXPECT_TRUE (changedOnMessageThread.load());
    EXPECT_EQ (fade.state.load(), qs::dsp::TransitionFade::changeDone);
}

// A host may build the first trigger of the process on a thread of its own, and destroy the last
// one there: the poller still falls asleep and is woken (its wake-up is the message thread's), and
// one left without triggers goes on the message thread, a new trigger finding a fresh poller.
TEST (MessageThreadTrigger, APollerFirstBuiltAndLastLeftOnAHostThreadSleepsAndWakes)
{
    std::atomic<int> runs{0};
    std::unique_ptr<MessageThreadTrigger> trigger;
    std::thread host ([&] { trigger = std::make_unique<MessageThreadTrigger> ([&] { ++runs; }); });
    host.join();
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([] { return MessageThreadTrigger::isPollerAsleep(); }));
    std::thread sender ([&] { trigger->trigger(); });
    sender.join();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return runs.load() == 1; }));

    std::thread destroyer ([&] { trigger.reset(); });
    destroyer.join();
    qs::test::pumpMessagesFor (50);
    MessageThreadTrigger next ([&] { ++runs; });
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([] { return MessageThreadTrigger::isPollerAsleep(); }));
    next.trigger();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return runs.load() == 2; }));
}
