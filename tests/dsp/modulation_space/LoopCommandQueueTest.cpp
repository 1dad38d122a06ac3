// Looper commands from other threads reach the message thread in the order they were given.
#include "dsp/modulation_space/LoopCommandQueue.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (LoopCommandQueue, CommandsFromAnotherThreadRunOnTheMessageThreadInOrder)
{
    std::vector<int> ran;
    std::vector<bool> onMessageThread;
    qs::dsp::LoopCommandQueue queue (
        [&] (int command)
        {
            ran.push_back (command);
            onMessageThread.push_back (qs::dsp::LoopCommandQueue::onMessageThread());
        });

    queue.post (1); // the message thread's own command runs at once
    EXPECT_EQ (ran, std::vector<int> ({1}));

    std::thread other (
        [&]
        {
            queue.post (2);
            queue.post (3);
        });
    other.join();
    EXPECT_EQ (ran.size(), 1u) << "nothing runs on the posting thread";
    queue.post (4); // after the two still queued
    EXPECT_EQ (ran, std::vector<int> ({1, 2, 3, 4}));

    std::thread later ([&] { queue.post (5); });
    later.join();
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return ran.size() == 5; })) << "the trigger runs it";
    EXPECT_EQ (ran.back(), 5);
    EXPECT_EQ (onMessageThread, std::vector<bool> (5, true));

    // A full queue drops what does not fit; what was queued still runs.
    std::thread flood (
        [&]
        {
            for (int i = 0; i < 2 * qs::dsp::LoopCommandQueue::capacity; ++i)
                queue.post (100 + i);
        });
    flood.join();
    queue.runPending();
    EXPECT_GE ((int)ran.size(), 5 + qs::dsp::LoopCommandQueue::capacity - 1);
    EXPECT_LE ((int)ran.size(), 5 + qs::dsp::LoopCommandQueue::capacity);
    EXPECT_EQ (ran[5], 100);
    EXPECT_FALSE (queue.hasPending());
}
